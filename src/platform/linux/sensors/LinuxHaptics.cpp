/*
 * Drives a vibration motor through Linux evdev force feedback. `hasMotor` searches the input
 * directory on a worker for the lowest-numbered event node that opens read-write and accepts two
 * uploaded rumble effects, then keeps that descriptor and both effect ids; `vibrate` and
 * `heavyImpact` write a play event for the matching effect. A failed write closes the device so
 * that the next `hasMotor` searches again. A weak copy of the alive flag lets a search that ends
 * after destruction close what it found instead of storing it.
 */
#include "platform/linux/sensors/LinuxHaptics.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>
#include <climits>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace velk {

namespace {

constexpr int bitsPerLong = int(sizeof(unsigned long) * CHAR_BIT);

// Uploads a rumble of `lengthMs` at `strength` (of 0xffff); its id, or -1.
int uploadRumble(int fd, quint16 strength, quint16 lengthMs) {
    ff_effect effect{};
    effect.type = FF_RUMBLE;
    // An id of -1 asks the kernel for a new effect slot; the kernel writes the id it assigned back
    // into `effect`.
    effect.id = -1;
    effect.u.rumble.strong_magnitude = strength;
    effect.u.rumble.weak_magnitude = strength;
    effect.replay.length = lengthMs;
    if (::ioctl(fd, EVIOCSFF, &effect) < 0)
        return -1;
    return effect.id;
}

bool offersRumble(int fd) {
    // Enough longs to hold bits 0 through FF_MAX; with FF_MAX 0x7f and 64-bit longs that is (127 +
    // 64) / 64 = 2.
    std::array<unsigned long, (FF_MAX + bitsPerLong) / bitsPerLong> bits{};
    if (::ioctl(fd, EVIOCGBIT(EV_FF, sizeof(bits)), bits.data()) < 0)
        return false;
    // Tests bit FF_RUMBLE within the word that holds it.
    return (bits[FF_RUMBLE / bitsPerLong] >> (FF_RUMBLE % bitsPerLong)) & 1UL;
}

// "event3" sorts before "event12".
int eventNumber(const QString& name) {
    // Drops the "event" prefix: "event12" gives 12, and a tail that is not a number gives 0.
    return name.mid(5).toInt();
}

LinuxHaptics::Device openDevice(const QString& path) {
    // Non-blocking so that a write never stalls the caller.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    if (offersRumble(fd)) {
        // Both effects are at full strength: a 400 ms buzz and a 40 ms knock.
        const int buzz = uploadRumble(fd, 0xffff, 400);
        const int knock = uploadRumble(fd, 0xffff, 40);
        // A device is kept only when both uploads succeed; otherwise it is closed and the next
        // node is tried.
        if (buzz >= 0 && knock >= 0)
            return {fd, buzz, knock};
    }
    ::close(fd);
    return {};
}

// Lists and opens device nodes: runs on a worker.
LinuxHaptics::Device findDevice(const QString& directory) {
    // QDir::System is needed because device nodes are not regular files.
    QStringList names = QDir(directory).entryList({QStringLiteral("event*")}, QDir::System | QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return eventNumber(a) < eventNumber(b); });
    for (const QString& name : names) {
        const LinuxHaptics::Device device = openDevice(QDir(directory).filePath(name));
        if (device.fd >= 0)
            return device;
    }
    return {};
}

} // namespace

LinuxHaptics::LinuxHaptics(QString inputDirectory)
    : m_directory(std::move(inputDirectory)) {}

LinuxHaptics::~LinuxHaptics() {
    close();
}

QCoro::Task<bool> LinuxHaptics::hasMotor() {
    if (m_device.fd >= 0)
        co_return true;
    // Expires when this object is destroyed during the await.
    const std::weak_ptr<bool> alive = m_alive;
    // Named, not awaited as a temporary: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<Device> look = QtConcurrent::run(findDevice, m_directory);
    const Device found = co_await look;
    // `alive` is checked before any member is touched, since `this` may be gone after the await.
    if (alive.expired() || m_device.fd >= 0) {
        // Gone meanwhile, or another look was first.
        if (found.fd >= 0)
            ::close(found.fd);
        // True when another search already opened a device for this object.
        co_return !alive.expired();
    }
    m_device = found;
    co_return m_device.fd >= 0;
}

void LinuxHaptics::vibrate() {
    play(m_device.buzz);
}

void LinuxHaptics::heavyImpact() {
    play(m_device.knock);
}

void LinuxHaptics::play(int effect) {
    if (m_device.fd < 0)
        return;
    input_event event{};
    event.type = EV_FF;
    // The event code is the id of the uploaded effect, and a value of 1 plays it once.
    event.code = quint16(effect);
    event.value = 1;
    // A device that went away is looked for again at the next `hasMotor`.
    if (::write(m_device.fd, &event, sizeof(event)) != ssize_t(sizeof(event)))
        close();
}

void LinuxHaptics::close() {
    if (m_device.fd >= 0)
        ::close(m_device.fd);
    // Resets the fd to -1, so `play` does nothing and `hasMotor` searches again.
    m_device = {};
}

} // namespace velk
