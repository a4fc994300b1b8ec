/*
 * Takes a non-blocking exclusive flock on "<store>.lock" inside a private directory. The outcome
 * stays unavailable unless the lock is either taken or refused as held by another process.
 */
#include "StoreLock.h"

#include "PrivateDirectory.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velk {

StoreLock::StoreLock(const QString& storeFilePath) {
    if (!ensurePrivateDirectory(QFileInfo(storeFilePath).absolutePath()))
        return;
    const QByteArray name = QFile::encodeName(storeFilePath + QStringLiteral(".lock"));
    // O_NOFOLLOW refuses a link in place of the lock file. The descriptor stays open, and so keeps
    // the lock, until the destructor closes it.
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return;
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return;
    // Never waits: a lock held by a running app is an answer, not something to wait for.
    int locked;
    do
        locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    // EINTR is retried above; any error other than EWOULDBLOCK leaves the outcome unavailable.
    if (locked == 0)
        m_outcome = Outcome::acquired;
    else if (errno == EWOULDBLOCK)
        m_outcome = Outcome::heldElsewhere;
}

StoreLock::~StoreLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace velk
