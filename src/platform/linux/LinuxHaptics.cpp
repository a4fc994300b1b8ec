/*
 * Drives a force-feedback rumble motor through the Linux evdev interface. The first vibrate or
 * heavyImpact scans the event devices in the input directory in numeric order. It keeps the first
 * device that offers FF_RUMBLE and accepts both full-strength effects, a 400 ms buzz and a 40 ms
 * knock. Playing writes an EV_FF event for the uploaded effect. A failed write closes the device,
 * so the next call scans again.
 */
#include "LinuxHaptics.h"

#include <QDir>
#include <QFile>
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
    effect.id = -1;
    effect.u.rumble.strong_magnitude = strength;
    effect.u.rumble.weak_magnitude = strength;
    effect.replay.length = lengthMs;
    if (::ioctl(fd, EVIOCSFF, &effect) < 0)
        return -1;
    return effect.id;
}

bool offersRumble(int fd) {
    // One bit per effect type, rounded up to whole longs. FF_RUMBLE's bit is found by word index
    // and offset within the word.
    std::array<unsigned long, (FF_MAX + bitsPerLong) / bitsPerLong> bits{};
    if (::ioctl(fd, EVIOCGBIT(EV_FF, sizeof(bits)), bits.data()) < 0)
        return false;
    return (bits[FF_RUMBLE / bitsPerLong] >> (FF_RUMBLE % bitsPerLong)) & 1UL;
}

// "event3" sorts before "event12".
int eventNumber(const QString& name) {
    // The part after "event" is read as a number, so sorting is numeric. A name that is not a
    // number counts as 0.
    return name.mid(5).toInt();
}

} // namespace

LinuxHaptics::LinuxHaptics(QString inputDirectory)
    : m_directory(std::move(inputDirectory)) {}

LinuxHaptics::~LinuxHaptics() {
    close();
}

void LinuxHaptics::vibrate() {
    if (hasMotor())
        play(m_buzz);
}

void LinuxHaptics::heavyImpact() {
    if (hasMotor())
        play(m_knock);
}

bool LinuxHaptics::hasMotor() {
    if (m_fd >= 0)
        return true;
    QStringList names = QDir(m_directory).entryList({QStringLiteral("event*")}, QDir::System | QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return eventNumber(a) < eventNumber(b); });
    for (const QString& name : names) {
        if (openDevice(QDir(m_directory).filePath(name)))
            return true;
    }
    return false;
}

bool LinuxHaptics::openDevice(const QString& path) {
    // Opened read-write, because uploading effects and writing play events both need write access.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    if (offersRumble(fd)) {
        const int buzz = uploadRumble(fd, 0xffff, 400);
        const int knock = uploadRumble(fd, 0xffff, 40);
        // Both effects must upload. Otherwise the device is closed and the next one is tried.
        if (buzz >= 0 && knock >= 0) {
            m_fd = fd;
            m_buzz = buzz;
            m_knock = knock;
            return true;
        }
    }
    ::close(fd);
    return false;
}

void LinuxHaptics::play(int effect) {
    input_event event{};
    event.type = EV_FF;
    // The event code is the effect id, and a value of 1 starts the effect once.
    event.code = quint16(effect);
    event.value = 1;
    // A device that went away is looked for again at the next call.
    if (::write(m_fd, &event, sizeof(event)) != ssize_t(sizeof(event)))
        close();
}

void LinuxHaptics::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // The effect ids are reset with the fd, so m_fd is the only state hasMotor needs to test.
    m_fd = -1;
    m_buzz = -1;
    m_knock = -1;
}

} // namespace velk
