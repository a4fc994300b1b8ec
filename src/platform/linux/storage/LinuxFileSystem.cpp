/*
 * Maps absolute paths below a root directory and creates, tests and removes files there through
 * POSIX calls. `resolved` is the one place where the root is joined on, and `writeAll` serves
 * `createNewFile` alone.
 */
#include "platform/linux/storage/LinuxFileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace velk {

namespace {

// Writes the whole buffer, retrying after an interrupted call and resuming after a partial one. A
// zero-byte write counts as failure, so the loop cannot spin.
bool writeAll(int fd, const QByteArray& contents) {
    const char* data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

LinuxFileSystem::LinuxFileSystem(QString root)
    : m_root(std::move(root)) {
    // Trailing slashes are dropped so that a root of "/" becomes empty and "/etc" resolves to
    // "/etc", not "//etc".
    while (m_root.endsWith(QLatin1Char('/')))
        m_root.chop(1);
}

QString LinuxFileSystem::resolved(const QString& path) const {
    return m_root + path;
}

bool LinuxFileSystem::fileExists(const QString& path) const {
    return QFileInfo::exists(resolved(path));
}

bool LinuxFileSystem::createNewFile(const QString& path, const QByteArray& contents) {
    const QByteArray name = QFile::encodeName(resolved(path));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = writeAll(fd, contents);
    written = ::close(fd) == 0 && written;
    // The file is ours: one that could not be filled does not stay behind.
    if (!written)
        ::unlink(name.constData());
    return written;
}

bool LinuxFileSystem::removeFile(const QString& path) {
    return ::unlink(QFile::encodeName(resolved(path)).constData()) == 0;
}

} // namespace velk
