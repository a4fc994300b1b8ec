#pragma once

#include "platform/MemoryStatus.h"

#include <QString>

namespace velk {

// Free memory as the kernel reports it (MemAvailable), capped by the headroom under every memory
// limit of the app's control group (v2 and v1), up to the root of the hierarchy.
class LinuxMemoryStatus final : public MemoryStatus {
public:
    // `root` is where /proc and /sys are found; tests point it at a fixture tree.
    explicit LinuxMemoryStatus(QString root = QStringLiteral("/"));

    std::optional<quint64> availableBytes() const override;

private:
    std::optional<quint64> systemAvailable() const;
    std::optional<quint64> controlGroupHeadroom() const;

    QString m_root;
};

} // namespace velk
