/*
 * Supplies the app's private temporary directory, checked on each request, and the size of the
 * home volume from statvfs.
 */
#include "platform/linux/storage/LinuxStorage.h"

#include "platform/linux/storage/PrivateDirectory.h"

#include <QFile>
#include <QStandardPaths>
#include <sys/statvfs.h>

namespace velk {

LinuxStorage::LinuxStorage(QString temporaryDirectory, QString homeDirectory)
    : m_temporaryDirectory(std::move(temporaryDirectory))
    , m_homeDirectory(std::move(homeDirectory)) {}

QString LinuxStorage::defaultTemporaryDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tmp");
}

// The directory is checked again at every call, so one that was removed is made again and one that
// was changed is refused.
std::optional<QString> LinuxStorage::temporaryDirectory() const {
    if (!ensurePrivateDirectory(m_temporaryDirectory))
        return std::nullopt;
    return m_temporaryDirectory;
}

std::optional<VolumeCapacity> LinuxStorage::homeVolumeCapacity() const {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(m_homeDirectory).constData(), &info) != 0)
        return std::nullopt;
    // Block counts are in fragment units, with f_bsize used when f_frsize is zero. For example,
    // 1000 blocks of 4096 bytes give 4096000 bytes.
    const qint64 blockSize = qint64(info.f_frsize ? info.f_frsize : info.f_bsize);
    return VolumeCapacity{qint64(info.f_blocks) * blockSize, qint64(info.f_bavail) * blockSize};
}

} // namespace velk
