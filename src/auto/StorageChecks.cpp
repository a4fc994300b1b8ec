#include "StorageChecks.h"

#include "RunContext.h"
#include "platform/MemoryStatus.h"
#include "platform/Platform.h"
#include "platform/Storage.h"
#include "results/NumberText.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velk {

namespace {

const QString cannotWrite = QStringLiteral("cannot write");
const QString cannotRead = QStringLiteral("cannot read");

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A descriptor closed when it goes; a failing close changes nothing.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    void close() { reset(); }

private:
    int m_fd;
};

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

bool sameFile(const struct stat& info, const FileIdentity& identity) {
    return info.st_dev == identity.device && info.st_ino == identity.inode;
}

// Writes all of `data`, carrying on after a partial write; false on any error.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

// Reads up to `size` bytes, fewer only at the end of the file; -1 on an error.
qint64 readUpTo(int fd, char* buffer, std::size_t size) {
    std::size_t total = 0;
    while (total < size) {
        const ssize_t got = ::read(fd, buffer + total, size - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += std::size_t(got);
    }
    return qint64(total);
}

// Whether the file at `path` is one this test left behind (a crash part-way): a regular file of
// this user with one link whose content is the start of the pattern. Links, other files and
// directories are never taken for one.
bool isLeftBehindTestFile(const QByteArray& path, const QByteArray& chunk, FileIdentity& identity) {
    const Descriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1)
        return false;
    identity = {info.st_dev, info.st_ino};
    const std::size_t compared = std::size_t(std::min<qint64>(info.st_size, 64 * 1024));
    if (compared == 0)
        return true; // left right after it was made
    std::vector<char> head(compared);
    return readUpTo(fd.get(), head.data(), compared) == qint64(compared) &&
           std::memcmp(head.data(), chunk.constData(), compared) == 0;
}

// Removes `path` only while it is still the file `identity` names.
void removeIfSame(const QByteArray& path, const FileIdentity& identity) {
    struct stat info {};
    if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && sameFile(info, identity))
        ::unlink(path.constData());
}

int createExclusive(const QByteArray& path) {
    return ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// The test file, made anew for this test only; removed when it goes. It is written and read back
// through the descriptor that made it, never again by name: whatever else comes to that name
// meanwhile is never read as ours.
class TestFile {
public:
    TestFile(QByteArray path, const QByteArray& chunk)
        : m_path(std::move(path)) {
        int fd = createExclusive(m_path);
        FileIdentity leftBehind;
        if (fd < 0 && errno == EEXIST && isLeftBehindTestFile(m_path, chunk, leftBehind)) {
            removeIfSame(m_path, leftBehind);
            fd = createExclusive(m_path);
        }
        if (fd < 0)
            return;
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            // Ours, made a moment ago, but it cannot be told apart later: gone at once.
            ::unlink(m_path.constData());
            ::close(fd);
            return;
        }
        m_identity = {info.st_dev, info.st_ino};
        m_writer.reset(fd);
    }
    TestFile(const TestFile&) = delete;
    TestFile& operator=(const TestFile&) = delete;
    ~TestFile() {
        m_writer.close();
        m_reader.close();
        if (created())
            removeIfSame(m_path, *m_identity);
    }

    bool created() const { return m_identity.has_value(); }
    int writer() const { return m_writer.get(); }
    // Closes the writing descriptor and keeps a duplicate of it (the same open file) for the
    // read-back, rewound to the start; false when no duplicate could be had.
    bool closeWriterKeepingReader() {
        m_reader.reset(::fcntl(m_writer.get(), F_DUPFD_CLOEXEC, 0));
        m_writer.close();
        return m_reader.valid() && ::lseek(m_reader.get(), 0, SEEK_SET) == 0;
    }
    int reader() const { return m_reader.get(); }

private:
    QByteArray m_path;
    std::optional<FileIdentity> m_identity;
    Descriptor m_writer;
    Descriptor m_reader;
};

// A flush that failed this way means the data never reached storage.
bool lostOnFlush(int error) {
    return error == EIO || error == ENOSPC || error == EDQUOT;
}

} // namespace

QByteArray storagePatternChunk() {
    QByteArray chunk(storageChunkBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < chunk.size(); ++i)
        chunk[i] = char((31 * i + 7) % 256);
    return chunk;
}

StorageSpeedResult evaluateStorageSpeed(double writeSeconds, bool identical) {
    const double seconds = std::max(writeSeconds, 0.001);
    const double speed = storageChunkCount / seconds;
    const QString speedText = wholeNumber(speed);
    return {identical && speed >= storageMinimumMBps,
            speedText + QStringLiteral(" MB/s write, readback ") +
                (identical ? QStringLiteral("identical") : QStringLiteral("MISMATCH"))};
}

StorageSpeedResult storageSpeedTest(const QString& directory, const SecondsClock& now) {
    const SecondsClock clock = now ? now : SecondsClock(steadySeconds);
    const QByteArray path = QFile::encodeName(directory + QLatin1Char('/') + storageTestFileName);
    const QByteArray chunk = storagePatternChunk();

    const double start = clock();
    TestFile file(path, chunk);
    if (!file.created())
        return {false, cannotWrite};
    for (int i = 0; i < storageChunkCount; ++i) {
        if (!writeAll(file.writer(), chunk.constData(), std::size_t(chunk.size())))
            return {false, cannotWrite};
    }
    if (::fsync(file.writer()) != 0 && lostOnFlush(errno))
        return {false, cannotWrite};
    const bool readable = file.closeWriterKeepingReader();
    const double end = clock();
    if (!readable)
        return {false, cannotRead};

    const int reader = file.reader();
    // The pages just flushed are clean: drop them so the comparison reads what storage holds.
    ::posix_fadvise(reader, 0, 0, POSIX_FADV_DONTNEED);
    std::vector<char> piece(static_cast<std::size_t>(storageChunkBytes));
    bool identical = true;
    for (int i = 0; i < storageChunkCount && identical; ++i) {
        const qint64 got = readUpTo(reader, piece.data(), piece.size());
        if (got < 0)
            return {false, cannotRead};
        identical =
            got == storageChunkBytes && std::memcmp(piece.data(), chunk.constData(), piece.size()) == 0;
    }
    return evaluateStorageSpeed(end - start, identical);
}

RamPatternOutcome ramPatternTest(std::optional<quint64> availableBytes, const PatternCheck& check) {
    if (availableBytes && *availableBytes < ramBlockBytes + ramReserveBytes)
        return RamPatternOutcome::notAvailable;
    // Fresh pages straight from the system, so each first touch makes it supply one.
    void* mapped = ::mmap(nullptr, ramBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return RamPatternOutcome::notAvailable;
    // Volatile: every write and every read below is a real access to the block.
    volatile unsigned char* const block = static_cast<volatile unsigned char*>(mapped);
    for (std::size_t page = 0; page < ramPageCount; ++page)
        block[page * ramPageBytes] = static_cast<unsigned char>(page % 256);
    bool intact = true;
    for (std::size_t page = 0; page < ramPageCount && intact; ++page) {
        const unsigned char readBack = block[page * ramPageBytes];
        const auto expected = static_cast<unsigned char>(page % 256);
        intact = check ? check(page, readBack, expected) : readBack == expected;
    }
    ::munmap(mapped, ramBlockBytes);
    return intact ? RamPatternOutcome::verified : RamPatternOutcome::mismatch;
}

QCoro::Task<> runStorageSpeedCheck(const RunContext& context) {
    const std::optional<QString> directory = context.platform.storage->temporaryDirectory();
    StorageSpeedResult result{false, cannotWrite};
    if (directory) {
        // Named, not awaited as a temporary: g++ 12 destroys temporaries of a co_await expression twice.
        QFuture<StorageSpeedResult> test =
            QtConcurrent::run([directory = *directory] { return storageSpeedTest(directory); });
        result = co_await test;
    }
    context.record(77, result.ok ? TestStatus::pass : TestStatus::fail, result.text,
                   QStringLiteral("64 MB written and read back"));
}

QCoro::Task<> runMemoryCheck(const RunContext& context) {
    const std::optional<quint64> available = context.platform.memory->availableBytes();
    QFuture<RamPatternOutcome> test = QtConcurrent::run([available] { return ramPatternTest(available); });
    const RamPatternOutcome outcome = co_await test;
    const QString value = QStringLiteral("256 MB");
    switch (outcome) {
    case RamPatternOutcome::verified:
        context.record(78, TestStatus::pass, value, QStringLiteral("pattern verified"));
        break;
    case RamPatternOutcome::mismatch:
        context.record(78, TestStatus::fail, value, QStringLiteral("pattern mismatch"));
        break;
    case RamPatternOutcome::notAvailable:
        context.record(78, TestStatus::inconclusive, value,
                       QStringLiteral("memory not available: close other apps and run again"));
        break;
    }
}

} // namespace velk
