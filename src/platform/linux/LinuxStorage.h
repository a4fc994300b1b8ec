#pragma once

#include "platform/Storage.h"

namespace velk {

// The app's temporary files live in its own cache directory, not in the shared /tmp.
class LinuxStorage final : public Storage {
public:
    explicit LinuxStorage(QString temporaryDirectory = defaultTemporaryDirectory());

    static QString defaultTemporaryDirectory();

    QString temporaryDirectory() const override;

private:
    QString m_temporaryDirectory;
};

} // namespace velk
