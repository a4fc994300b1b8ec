#include "PanicFile.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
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

// The length of the part of `bytes` that ends after a whole UTF-8 character: a lead byte near the
// end whose continuation bytes have not arrived yet is left out. Invalid bytes are left in, for
// the decoder to reject.
qsizetype wholeCharacters(const char* bytes, qsizetype size) {
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const uchar byte = uchar(bytes[size - back]);
        if ((byte & 0xc0) == 0x80)
            continue; // continuation byte: look further back for its lead
        const int length = byte < 0x80             ? 1
                           : (byte & 0xe0) == 0xc0 ? 2
                           : (byte & 0xf0) == 0xe0 ? 3
                           : (byte & 0xf8) == 0xf0 ? 4
                                                   : 1;
        return length > back ? size - back : size;
    }
    return size;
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

    // Read in chunks and decode each straight into the text, so a large file never sits in memory
    // twice. A chunk is cut after its last whole character; the rest starts the next chunk. Read
    // to the end, whatever fstat said: the file may have grown meanwhile.
    constexpr qsizetype chunkSize = 64 * 1024;
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    qsizetype pending = 0; // bytes of a cut character carried over to the next chunk
    qint64 total = 0;
    QString text;
    text.resize(qsizetype(status.st_size));
    qsizetype written = 0;
    // Stateless, so a character cut off at the end of the file is an error, not pending input; a
    // byte order mark is kept here and dropped below only at the start of the file.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    for (bool atEnd = false; !atEnd;) {
        const ssize_t got = ::read(file.get(), chunk.data() + pending, size_t(chunkSize - pending));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failure(PanicFileError::unreadable);
        }
        atEnd = got == 0;
        total += got;
        if (total > maxPanicFileSize)
            return failure(PanicFileError::tooLarge);
        const qsizetype filled = pending + got;
        const qsizetype whole = atEnd ? filled : wholeCharacters(chunk.constData(), filled);
        if (text.size() < written + whole)
            text.resize(std::max(written + whole, text.size() * 2));
        written = decoder.appendToBuffer(text.data() + written, QByteArrayView(chunk.constData(), whole)) -
                  text.constData();
        pending = filled - whole;
        std::memmove(chunk.data(), chunk.constData() + whole, size_t(pending));
    }
    if (decoder.hasError())
        return failure(PanicFileError::notUtf8);
    text.truncate(written);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return {std::move(text), PanicFileError::none};
}

} // namespace velk
