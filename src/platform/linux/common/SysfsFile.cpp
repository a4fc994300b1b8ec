#include "platform/linux/common/SysfsFile.h"

#include <QFile>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace velk {

namespace {

// Opens and reads on the calling thread: the worker's part.
std::optional<QByteArray> readRegularFile(const QByteArray& path, qsizetype maxBytes) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    std::optional<QByteArray> content;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        // sysfs and procfs report a size of 0 or 4096 whatever they hold: read to the end.
        QByteArray buffer;
        char block[4096];
        bool failed = false;
        while (buffer.size() < maxBytes) {
            const ssize_t got = ::read(fd, block, sizeof block);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                // EIO, ENODATA from a sleeping sensor, EAGAIN: nothing read.
                failed = true;
                break;
            }
            if (got == 0)
                break;
            buffer.append(block, qsizetype(got));
        }
        if (!failed)
            content = buffer.left(maxBytes);
    }
    ::close(fd);
    return content;
}

// One read handed to a worker; shared by the worker and the waiting caller.
struct PendingRead {
    std::mutex mutex;
    std::condition_variable done;
    // The deadline runs from the start on the worker: waiting for a busy processor is no stall.
    std::optional<std::chrono::steady_clock::time_point> startedAt;
    bool finished = false;
    std::optional<QByteArray> content;
};

// The files whose read outlived its deadline and has not ended yet, with that read. Never
// destroyed: a worker that comes back from a stalled read after the app's statics are gone still
// finds it.
struct StalledFiles {
    std::mutex mutex;
    std::map<QByteArray, const PendingRead*> keys;
};

StalledFiles& stalledFiles() {
    static auto* files = new StalledFiles;
    return *files;
}

} // namespace

std::optional<QByteArray> readOnWorker(const QByteArray& key, std::function<std::optional<QByteArray>()> read,
                                       std::chrono::milliseconds deadline) {
    StalledFiles& stalled = stalledFiles();
    {
        const std::lock_guard lock(stalled.mutex);
        if (stalled.keys.count(key))
            return std::nullopt;
    }

    auto pending = std::make_shared<PendingRead>();
    std::thread([pending, key, read = std::move(read)] {
        {
            const std::lock_guard lock(pending->mutex);
            pending->startedAt = std::chrono::steady_clock::now();
        }
        pending->done.notify_all();
        std::optional<QByteArray> content = read();
        {
            const std::lock_guard lock(pending->mutex);
            pending->content = std::move(content);
            pending->finished = true;
        }
        pending->done.notify_all();
        // A read that outlived its caller frees its file for the next one.
        StalledFiles& files = stalledFiles();
        const std::lock_guard lock(files.mutex);
        const auto entry = files.keys.find(key);
        if (entry != files.keys.end() && entry->second == pending.get())
            files.keys.erase(entry);
    }).detach();

    std::unique_lock lock(pending->mutex);
    pending->done.wait(lock, [&] { return pending->startedAt.has_value(); });
    if (pending->done.wait_until(lock, *pending->startedAt + deadline, [&] { return pending->finished; }))
        return std::move(pending->content);
    lock.unlock();
    // The worker may end between the wait and these locks: then the file stays free.
    const std::lock_guard stalledLock(stalled.mutex);
    const std::lock_guard again(pending->mutex);
    if (pending->finished)
        return std::move(pending->content);
    stalled.keys.emplace(key, pending.get());
    qWarning("Reading %s stalled; it is left out until the read ends", key.constData());
    return std::nullopt;
}

std::optional<QByteArray> readSmallFile(const QString& path, qsizetype maxBytes) {
    const QByteArray encoded = QFile::encodeName(path);
    return readOnWorker(
        encoded, [encoded, maxBytes] { return readRegularFile(encoded, maxBytes); }, attributeReadDeadline);
}

std::optional<QString> readAttribute(const QString& path) {
    // Attribute files are one value of a few bytes; 4 KiB is the most sysfs gives.
    const std::optional<QByteArray> content = readSmallFile(path, 4096);
    if (!content)
        return std::nullopt;
    return QString::fromUtf8(*content).trimmed();
}

std::optional<qint64> readIntegerAttribute(const QString& path) {
    const std::optional<QString> text = readAttribute(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace velk
