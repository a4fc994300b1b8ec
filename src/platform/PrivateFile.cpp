#include "PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velk {

namespace {

bool writeAll(int fd, const QByteArray& bytes) {
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

// The temporary files of a replacement are named "." + the file's name + "." + a random number in
// base 36: at most 13 digits and lower-case letters.
QString temporaryPrefix(const QFileInfo& target) {
    return QLatin1Char('.') + target.fileName() + QLatin1Char('.');
}

bool isTemporaryName(const QString& name, const QString& prefix) {
    if (!name.startsWith(prefix))
        return false;
    const QStringView suffix = QStringView(name).mid(prefix.size());
    return !suffix.isEmpty() && suffix.size() <= 13 && std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
    });
}

// A new file beside `target` that no one else has opened: created here, never through a link.
int createTemporaryFile(const QString& target, QByteArray& name) {
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = info.absolutePath() + QLatin1Char('/') + temporaryPrefix(info) +
                                  QString::number(QRandomGenerator::global()->generate64(), 36);
        name = QFile::encodeName(candidate);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool syncDirectory(const QString& directory) {
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// Past the file size limit the system ends the process with SIGXFSZ unless it is ignored; then
// the write fails with EFBIG. A handler of the program's own stays.
void ignoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

bool failed(int* error) {
    if (error)
        *error = errno;
    return false;
}

} // namespace

bool replaceFileAtomically(const QString& path, const QByteArray& contents, int* error) {
    ignoreFileSizeSignal();
    QByteArray temporary;
    const int fd = createTemporaryFile(path, temporary);
    if (fd < 0)
        return failed(error);
    // The creation mode is narrowed by the umask only; make it exactly owner read and write.
    bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    int cause = errno;
    // A failed close may be the first report of a lost write; it is not retried.
    if (::close(fd) != 0 && written) {
        written = false;
        cause = errno;
    }
    if (written && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        written = false;
        cause = errno;
    }
    if (!written) {
        ::unlink(temporary.constData());
        errno = cause;
        return failed(error);
    }
    return syncDirectory(QFileInfo(path).absolutePath()) || failed(error);
}

void removeLeftoverTemporaryFiles(const QString& path) {
    const QFileInfo target(path);
    const QString prefix = temporaryPrefix(target);
    const QDir directory = target.absoluteDir();
    const QStringList names =
        directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        // Never follows a link: a link of that name is removed itself.
        if (isTemporaryName(name, prefix))
            ::unlink(QFile::encodeName(directory.filePath(name)).constData());
    }
}

PrivateFileRead readPrivateFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {errno == ENOENT ? PrivateFileRead::Outcome::missing : PrivateFileRead::Outcome::refused, {}};

    PrivateFileRead result{PrivateFileRead::Outcome::refused, {}};
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
        QByteArray contents;
        char chunk[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                break;
            if (got == 0) {
                result = {PrivateFileRead::Outcome::read, contents};
                break;
            }
            contents.append(chunk, got);
        }
    }
    ::close(fd);
    return result;
}

} // namespace velk
