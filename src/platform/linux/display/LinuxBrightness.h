#pragma once

#include "platform/Brightness.h"
#include "platform/linux/display/Backlight.h"

#include <QDBusConnection>
#include <chrono>

namespace velk {

class Clock;

// The backlight of the sysfs backlight class below `root`. Writes go to the device's `brightness`
// file; where this process cannot open it for writing, to logind's SetBrightness on the session
// object over the given system bus (its answer awaited in the background, a refusal logged once).
// Only writes that went out are told through `brightnessChanged`. The lowest level written is one
// raw step above 0, since many drivers switch the panel off at 0. sysfs sends no reliable notice of changes,
// so `actual_brightness` is read every `pollInterval` on the clock while anyone is connected to
// `brightnessChanged`.
class LinuxBrightness final : public Brightness {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultPollInterval{500};

    LinuxBrightness(Clock& clock, QString root = QStringLiteral("/"),
                    QDBusConnection bus = QDBusConnection::systemBus(),
                    QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/auto"),
                    std::chrono::milliseconds pollInterval = defaultPollInterval);

    bool isAvailable() const override { return m_device.has_value(); }
    std::optional<double> brightness() const override;
    void setBrightness(double level) override;
    std::optional<Snapshot> snapshot() const override;
    void restore(const Snapshot& snapshot) override;

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    enum class FileWrite { written, refused, cannotOpen };

    double fraction(qint64 raw) const;
    qint64 rawLevel(double level) const;
    void writeRaw(qint64 raw);
    FileWrite writeFile(qint64 raw);
    // Says whether the call went out.
    bool writeThroughLogind(qint64 raw);
    void poll();

    Clock& m_clock;
    std::optional<BacklightDevice> m_device;
    QDBusConnection m_bus;
    QString m_sessionPath;
    std::chrono::milliseconds m_pollInterval;
    bool m_throughLogind = false;
    bool m_refusalTold = false;
    bool m_polling = false;
    std::optional<qint64> m_lastRaw;
};

} // namespace velk
