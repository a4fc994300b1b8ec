#pragma once

#include "platform/Motion.h"

#include <QString>
#include <array>
#include <optional>

namespace velk {

class Clock;

// One channel of an IIO device directory: (raw + offset) × scale, in the kernel's unit for the
// channel type (m/s², rad/s, gauss, kPa). `type` is such as "in_accel", `axis` "x" or empty for a
// channel without axes ("in_pressure"). The scale and offset are read from the channel's own file,
// else from the one its type shares ("in_accel_scale"); a missing scale is 1 and a missing offset 0,
// but a scale or offset file that holds no finite number makes the channel unreadable. A channel
// without "_raw" but with a processed "_input" reads that. None when it cannot be read or the
// value is not finite.
std::optional<double> readIioChannel(const QString& deviceDirectory, const QString& type,
                                     const QString& axis = {});

// The directory of the first IIO device below `root` (root + "/sys/bus/iio/devices", in name
// order) that can read every axis of `type` (or the channel itself without axes); empty when none.
QString findIioDevice(const QString& root, const QString& type, const QStringList& axes);

// The motion sensors as the kernel's Industrial I/O devices in sysfs, read below `root` and
// polled on the platform clock. Each start looks for the sensor's device once, on a worker, and
// reports its presence when found (until the stop, after which it is unknown again); each poll
// reads the device on a worker and hands the values to the main thread. A poll that comes while
// the sensor's previous read still runs (a driver that stalls) is skipped.
class LinuxMotion final : public Motion {
    Q_OBJECT

public:
    explicit LinuxMotion(Clock& clock, QString root = QStringLiteral("/"));

    SensorPresence presence(MotionSource source) const override;
    void start(MotionSource source, std::chrono::milliseconds interval) override;
    void stop(MotionSource source) override;

    SensorPresence relativeAltitudePresence() const override;
    void startRelativeAltitude() override;
    void stopRelativeAltitude() override;

    // How often the barometer is read while relative-altitude updates run.
    static constexpr std::chrono::milliseconds pressureInterval{1000};

    // How many look-ups and reads run on workers now (for tests).
    int pendingWork() const { return m_pending; }

private:
    struct Poll {
        QString device;
        std::chrono::milliseconds interval{0};
        bool running = false;
        quint64 generation = 0; // a stop ends the look-ups and polls of the start before it
        SensorPresence presence = SensorPresence::unknown;
        bool reading = false; // a read of the device runs on a worker
    };

    void startSlot(int slot, std::chrono::milliseconds interval);
    void stopSlot(int slot);
    void found(int slot, quint64 generation, const QString& device);
    void setPresence(int slot, SensorPresence presence);
    void schedule(int slot);
    void poll(int slot, quint64 generation);
    // The read of `slot` has ended; whether its values are still wanted.
    bool readEnded(int slot, quint64 generation);
    template <typename Work, typename Done> void onWorker(Work work, Done done);

    Clock& m_clock;
    QString m_root;
    std::array<Poll, 4> m_polls; // the three motion sources, then the barometer
    int m_pending = 0;
};

} // namespace velk
