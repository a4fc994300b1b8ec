#include "PanicFile.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velk {

namespace {

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

PanicFileRead failure(PanicFileError error) {
    return {std::nullopt, error};
}

} // namespace

PanicFileRead readPanicFile(const QString& path) {
    // Non-blocking, so that opening a FIFO without a writer returns at once; it is refused below.
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        return failure(PanicFileError::unreadable);

    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return failure(PanicFileError::unreadable);
    if (!S_ISREG(status.st_mode))
        return failure(PanicFileError::notRegularFile);
    if (status.st_size > maxPanicFileSize)
        return failure(PanicFileError::tooLarge);

    // Read to the end, whatever fstat said: the file may have grown meanwhile.
    QByteArray bytes;
    bytes.resize(qsizetype(status.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > maxPanicFileSize)
                return failure(PanicFileError::tooLarge);
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, maxPanicFileSize + 1));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failure(PanicFileError::unreadable);
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxPanicFileSize)
        return failure(PanicFileError::tooLarge);
    bytes.truncate(filled);

    // Stateless: a character cut off at the end of the file is an error, not pending input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return failure(PanicFileError::notUtf8);
    return {std::move(text), PanicFileError::none};
}

} // namespace velk
