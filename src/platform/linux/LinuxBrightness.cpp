/*
 * Reads and sets the backlight found under the given root as a fraction of its maximum raw level.
 * Writes go to the sysfs brightness file. After the first permission failure, every write goes
 * through logind's SetBrightness on the session path instead. brightnessChanged fires on each
 * write and, while something listens, from polling the actual level on the platform clock. Polling
 * starts with the first connection to the signal and stops at the first poll that finds no
 * listener.
 */
#include "LinuxBrightness.h"

#include "platform/Clock.h"

#include <QDBusMessage>
#include <QFile>
#include <QMetaMethod>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace velk {

LinuxBrightness::LinuxBrightness(Clock& clock, QString root, QDBusConnection bus, QString sessionPath,
                                 std::chrono::milliseconds pollInterval)
    : m_clock(clock)
    , m_device(findBacklight(root))
    , m_bus(std::move(bus))
    , m_sessionPath(std::move(sessionPath))
    , m_pollInterval(pollInterval) {}

double LinuxBrightness::fraction(qint64 raw) const {
    // Raw divided by the maximum, then clamped: with maxRaw 255, a raw level of 51 gives 0.2.
    return std::clamp(double(raw) / double(m_device->maxRaw), 0.0, 1.0);
}

std::optional<double> LinuxBrightness::brightness() const {
    if (const std::optional<Snapshot> now = snapshot())
        return now->brightness;
    return std::nullopt;
}

std::optional<Brightness::Snapshot> LinuxBrightness::snapshot() const {
    if (!m_device)
        return std::nullopt;
    const std::optional<qint64> raw = readBacklightLevel(*m_device);
    if (!raw)
        return std::nullopt;
    return Snapshot{fraction(*raw), *raw};
}

void LinuxBrightness::setBrightness(double level) {
    if (!m_device || std::isnan(level))
        return;
    // NaN is ignored. With maxRaw 255, a level of 0.5 rounds to 128, and writeRaw lifts a level of
    // 0 to 1.
    const qint64 raw = std::llround(std::clamp(level, 0.0, 1.0) * double(m_device->maxRaw));
    writeRaw(raw);
}

void LinuxBrightness::restore(const Snapshot& snapshot) {
    if (m_device)
        writeRaw(snapshot.raw);
}

void LinuxBrightness::writeRaw(qint64 raw) {
    // Never fully dark: the operator must still see the screen to leave it.
    raw = std::clamp<qint64>(raw, 1, m_device->maxRaw);
    // Once logind has been chosen, the file is not tried again.
    if (m_throughLogind || !writeFile(raw))
        writeThroughLogind(raw);
    // Recorded so that a poll reading the same level does not report this write a second time.
    m_lastRaw = raw;
    emit brightnessChanged(fraction(raw));
}

// Says whether the file took the value; false only when this process may not write it.
bool LinuxBrightness::writeFile(qint64 raw) {
    const QByteArray path = QFile::encodeName(m_device->path + QStringLiteral("/brightness"));
    const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        // Only permission and read-only errors switch to logind. Any other open failure is logged
        // and counted as done.
        if (errno == EACCES || errno == EPERM || errno == EROFS) {
            m_throughLogind = true;
            return false;
        }
        qWarning("Backlight %s cannot be opened for writing", path.constData());
        return true;
    }
    const QByteArray text = QByteArray::number(raw);
    const ssize_t written = ::write(fd, text.constData(), size_t(text.size()));
    ::close(fd);
    if (written != text.size())
        qWarning("Backlight %s refused the level %s", path.constData(), text.constData());
    return true;
}

void LinuxBrightness::writeThroughLogind(qint64 raw) {
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), m_sessionPath,
        QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"));
    call << QStringLiteral("backlight") << m_device->name << quint32(raw);
    // The slider writes often: the call goes out without waiting for its answer.
    m_bus.send(call);
}

void LinuxBrightness::connectNotify(const QMetaMethod& signal) {
    if (signal != QMetaMethod::fromSignal(&Brightness::brightnessChanged) || !m_device || m_polling)
        return;
    m_polling = true;
    // The baseline is read before the first poll, so that poll emits only on a change.
    m_lastRaw = readActualBacklightLevel(*m_device);
    m_clock.callAfter(m_pollInterval, this, [this] { poll(); });
}

void LinuxBrightness::poll() {
    // Polling ends by itself once nothing is connected. A later connection starts it again through
    // connectNotify.
    if (!isSignalConnected(QMetaMethod::fromSignal(&Brightness::brightnessChanged))) {
        m_polling = false;
        return;
    }
    const std::optional<qint64> raw = readActualBacklightLevel(*m_device);
    if (raw && raw != m_lastRaw) {
        m_lastRaw = raw;
        emit brightnessChanged(fraction(*raw));
    }
    m_clock.callAfter(m_pollInterval, this, [this] { poll(); });
}

} // namespace velk
