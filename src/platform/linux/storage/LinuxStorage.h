#pragma once

#include "platform/Storage.h"

#include <QDir>

namespace velk {

// The app's temporary files live in its own cache directory, not in the shared /tmp. The volume
// sizes are those of the file system that holds `homeDirectory`.
class LinuxStorage final : public Storage {
public:
    explicit LinuxStorage(QString temporaryDirectory = defaultTemporaryDirectory(),
                          QString homeDirectory = QDir::homePath());

    static QString defaultTemporaryDirectory();

    std::optional<QString> temporaryDirectory() const override;
    // statvfs: the total size, and the space an ordinary user may still fill (the blocks kept for
    // the administrator are not counted as available).
    std::optional<VolumeCapacity> homeVolumeCapacity() const override;

private:
    QString m_temporaryDirectory;
    QString m_homeDirectory;
};

} // namespace velk
