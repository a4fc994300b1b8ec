#include "platform/linux/storage/StoreLock.h"

#include "platform/PrivateFile.h"
#include "platform/linux/storage/PrivateDirectory.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velk {

namespace {

bool isOwnRegularFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// Removes what is at `name` when it is not a regular file of this user's, without following it: a
// link goes itself, a directory only when it is empty.
void removeForeignEntry(const QByteArray& name) {
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || isOwnRegularFile(info))
        return;
    if (S_ISDIR(info.st_mode))
        ::rmdir(name.constData());
    else
        ::unlink(name.constData());
}

// The lock file at `name`, opened without following a link or waiting on anything: the regular
// file of this user's that is there, or one made anew in place of whatever else was. -1 with errno
// set when there is none to have.
int openLockFile(const QByteArray& name) {
    // A second try for an app starting at the same moment that made the file first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        removeForeignEntry(name);
        int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT)
            fd =
                ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && isOwnRegularFile(info))
            return fd;
        ::close(fd);
        errno = EPERM;
    }
    return -1;
}

} // namespace

StoreLock::StoreLock(const QString& storeFilePath) {
    const QString directory = QFileInfo(storeFilePath).absolutePath();
    if (!ensurePrivateDirectory(directory)) {
        m_failure = directory + QStringLiteral(" is not a folder of this user's alone");
        return;
    }
    take(storeFilePath + QStringLiteral(".lock"));
    if (m_outcome == Outcome::acquired)
        removeLeftoverTemporaryFiles(storeFilePath);
}

StoreLock::~StoreLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void StoreLock::take(const QString& lockPath) {
    m_fd = openLockFile(QFile::encodeName(lockPath));
    if (m_fd < 0) {
        m_failure = lockPath + QStringLiteral(": ") + qt_error_string(errno);
        return;
    }
    // Never waits: a lock held by a running app is an answer, not something to wait for.
    int locked;
    do
        locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked == 0)
        m_outcome = Outcome::acquired;
    else if (errno == EWOULDBLOCK)
        m_outcome = Outcome::heldElsewhere;
    else
        m_failure = lockPath + QStringLiteral(": ") + qt_error_string(errno);
}

} // namespace velk
