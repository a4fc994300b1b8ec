/*
 * Drives the backlight found at construction. Levels are read from sysfs, and writes go either
 * straight to the `brightness` file or, once that file proves unopenable, through logind. Levels
 * cross the interface as fractions of `maxRaw`, while snapshots keep the raw step, so restore
 * writes back the exact step. Each write that went out is emitted. The first connection to
 * brightnessChanged starts a poll loop on the Clock; it stops at the first tick with no receiver,
 * and meanwhile it emits changes seen in `actual_brightness`.
 */
#include "platform/linux/display/LinuxBrightness.h"

#include "platform/Clock.h"
#include "platform/linux/common/DBusCall.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QMetaMethod>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace velk {

namespace {

// logind answers at once; a call left unanswered longer is given up.
constexpr int logindTimeoutMs = 5'000;

} // namespace

LinuxBrightness::LinuxBrightness(Clock& clock, QString root, QDBusConnection bus, QString sessionPath,
                                 std::chrono::milliseconds pollInterval)
    : m_clock(clock)
    , m_device(findBacklight(root))
    , m_bus(std::move(bus))
    , m_sessionPath(std::move(sessionPath))
    , m_pollInterval(pollInterval) {}

// This requires a device. Example: with maxRaw 255, raw 128 gives 0.502; the clamp keeps a driver
// reading above its maximum at 1.
double LinuxBrightness::fraction(qint64 raw) const {
    return std::clamp(double(raw) / double(m_device->maxRaw), 0.0, 1.0);
}

std::optional<double> LinuxBrightness::brightness() const {
    if (const std::optional<Snapshot> now = snapshot())
        return now->brightness;
    return std::nullopt;
}

// This reads the requested level (`brightness` first), not the shown one, so restore gives back
// what was asked for.
std::optional<Brightness::Snapshot> LinuxBrightness::snapshot() const {
    if (!m_device)
        return std::nullopt;
    const std::optional<qint64> raw = readBacklightLevel(*m_device);
    if (!raw)
        return std::nullopt;
    return Snapshot{fraction(*raw), *raw};
}

// Example: with maxRaw 255, level 0.5 scales to 127.5 and llround gives 128; level 1.0 scales to
// exactly 255 and takes the early return.
qint64 LinuxBrightness::rawLevel(double level) const {
    // In double, exact for every 32-bit maximum; the ends are the maximum's own values.
    const double scaled = std::clamp(level, 0.0, 1.0) * double(m_device->maxRaw);
    if (!(scaled < double(m_device->maxRaw)))
        return m_device->maxRaw;
    return std::clamp<qint64>(std::llround(scaled), 0, m_device->maxRaw);
}

void LinuxBrightness::setBrightness(double level) {
    // NaN is dropped here because std::clamp would pass it through unchanged into the scaling.
    if (!m_device || std::isnan(level))
        return;
    writeRaw(rawLevel(level));
}

// The raw step is written as saved, without going through a fraction, though writeRaw still lifts
// a saved 0 to 1.
void LinuxBrightness::restore(const Snapshot& snapshot) {
    if (m_device)
        writeRaw(snapshot.raw);
}

void LinuxBrightness::writeRaw(qint64 raw) {
    // Never fully dark: the operator must still see the screen to leave it.
    raw = std::clamp<qint64>(raw, 1, m_device->maxRaw);
    bool sent = false;
    // Falling back to logind is sticky. Once the file cannot be opened, every later write goes to
    // logind. A file that opens but refuses the level does not switch paths; that write simply
    // counts as not sent.
    if (!m_throughLogind) {
        const FileWrite written = writeFile(raw);
        sent = written == FileWrite::written;
        m_throughLogind = written == FileWrite::cannotOpen;
    }
    if (m_throughLogind)
        sent = writeThroughLogind(raw);
    // Only a level that went somewhere is told.
    if (!sent)
        return;
    // Recording the written level means the poll, which compares `actual_brightness` with
    // m_lastRaw, does not emit the same level a second time once the hardware shows it.
    m_lastRaw = raw;
    emit brightnessChanged(fraction(raw));
}

LinuxBrightness::FileWrite LinuxBrightness::writeFile(qint64 raw) {
    const QByteArray path = QFile::encodeName(m_device->path + QStringLiteral("/brightness"));
    // Without blocking: a FIFO in its place, with nobody reading it, fails to open instead of waiting.
    const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // Any open failure, whether for permissions, an absent file or the refused FIFO, makes the
    // caller switch to logind.
    if (fd < 0)
        return FileWrite::cannotOpen;
    const QByteArray text = QByteArray::number(raw);
    const ssize_t written = ::write(fd, text.constData(), size_t(text.size()));
    ::close(fd);
    // A failed write (-1) or a short write both count as a refusal.
    if (written != text.size()) {
        qWarning("Backlight %s refused the level %s", path.constData(), text.constData());
        return FileWrite::refused;
    }
    return FileWrite::written;
}

bool LinuxBrightness::writeThroughLogind(qint64 raw) {
    if (!m_bus.isConnected())
        return false;
    QDBusMessage call =
        dbusMethodCall(QStringLiteral("org.freedesktop.login1"), m_sessionPath,
                       QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"));
    // The quint32 cast cannot truncate: findBacklight accepts no maximum above 2^32 - 1, and
    // writeRaw has already clamped `raw` to that maximum.
    call << QStringLiteral("backlight") << m_device->name << quint32(raw);
    // The slider writes often: the answer is awaited in the background, and a refusal told once.
    const QDBusPendingCall pending = m_bus.asyncCall(call, logindTimeoutMs);
    // Only an error already known when the call returns makes it count as not sent; otherwise it
    // counts as sent before logind answers.
    if (pending.isFinished() && pending.isError())
        return false;
    // The watcher is parented to this object and deleted by its own handler. m_refusalTold limits
    // the warning to one per object, however many writes fail.
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        if (!answered->isError() || m_refusalTold)
            return;
        m_refusalTold = true;
        qWarning("logind did not set the backlight %s: %s", qPrintable(m_device->name),
                 qPrintable(answered->error().message()));
    });
    return true;
}

void LinuxBrightness::connectNotify(const QMetaMethod& signal) {
    // Only a connection to brightnessChanged, and only the first while polling runs, starts a
    // chain; a second chain of callAfter would double the reads.
    if (signal != QMetaMethod::fromSignal(&Brightness::brightnessChanged) || !m_device || m_polling)
        return;
    m_polling = true;
    // The baseline taken now makes the first tick emit only a change that happened after the
    // connection.
    m_lastRaw = readActualBacklightLevel(*m_device);
    m_clock.callAfter(m_pollInterval, this, [this] { poll(); });
}

void LinuxBrightness::poll() {
    // The loop ends at the first tick with no receivers; clearing m_polling lets a later
    // connection start it again.
    if (!isSignalConnected(QMetaMethod::fromSignal(&Brightness::brightnessChanged))) {
        m_polling = false;
        return;
    }
    const std::optional<qint64> raw = readActualBacklightLevel(*m_device);
    // An unreadable tick is skipped and keeps the old baseline, so the next successful read is
    // compared against the last known level.
    if (raw && raw != m_lastRaw) {
        m_lastRaw = raw;
        emit brightnessChanged(fraction(*raw));
    }
    m_clock.callAfter(m_pollInterval, this, [this] { poll(); });
}

} // namespace velk
