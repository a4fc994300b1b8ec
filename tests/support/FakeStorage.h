#pragma once

#include "platform/Storage.h"

#include <QTemporaryDir>

namespace velk {

// A fresh temporary directory of its own, removed with the fake, and a volume whose sizes a test
// sets (none: the query fails).
class FakeStorage final : public Storage {
public:
    std::optional<QString> temporaryDirectory() const override {
        return directoryAvailable ? std::optional(m_directory.path()) : std::nullopt;
    }
    std::optional<VolumeCapacity> homeVolumeCapacity() const override { return volume; }

    std::optional<VolumeCapacity> volume = VolumeCapacity{128'000'000'000, 42'000'000'000};
    // False: the temporary directory cannot be made private, so there is none.
    bool directoryAvailable = true;

private:
    QTemporaryDir m_directory;
};

} // namespace velk
