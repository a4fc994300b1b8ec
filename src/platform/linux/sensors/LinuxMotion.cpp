/*
 * Polls IIO sensors under sysfs for the accelerometer, gyroscope, magnetometer and pressure, each
 * in its own entry of `m_polls`, indexed by the MotionSource value or by `pressureSlot`. Starting
 * a slot finds a device on a worker, then schedules timed polls on the clock; each poll reads on a
 * worker and emits a sample or a failure. A per-slot generation, increased by each stop, makes
 * late discovery results, timers and reads from an earlier run do nothing, and the `reading` flag
 * allows one read in flight per slot. Values come from `_raw` plus offset times scale, or from the
 * processed `_input` value.
 */
#include "platform/linux/sensors/LinuxMotion.h"

#include "platform/Clock.h"
#include "platform/linux/common/SysfsFile.h"

#include <QDir>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <limits>

namespace velk {

namespace {

// Index of the pressure poll in `m_polls`.
constexpr int pressureSlot = 3;
constexpr double standardGravity = 9.80665; // m/s² in one g
constexpr double microteslaPerGauss = 100;

const QStringList& axes() {
    static const QStringList xyz{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    return xyz;
}

const QString pressureType = QStringLiteral("in_pressure");

// Any slot that is not a motion source is read as pressure.
QString typeOf(int slot) {
    switch (slot) {
    case int(MotionSource::accelerometer):
        return QStringLiteral("in_accel");
    case int(MotionSource::gyroscope):
        return QStringLiteral("in_anglvel");
    case int(MotionSource::magnetometer):
        return QStringLiteral("in_magn");
    }
    return pressureType;
}

QStringList axesOf(int slot) {
    return slot == pressureSlot ? QStringList() : axes();
}

// From the kernel's unit to the one the app reports.
double unitFactor(MotionSource source) {
    switch (source) {
    case MotionSource::accelerometer:
        // IIO reports acceleration in m/s², so dividing gives g: 9.80665 m/s² becomes 1.0. Angular
        // velocity stays in rad/s, and gauss times 100 gives microtesla.
        return 1.0 / standardGravity;
    case MotionSource::gyroscope:
        return 1.0;
    case MotionSource::magnetometer:
        return microteslaPerGauss;
    }
    return 1.0;
}

// The number an attribute file holds. None when there is no such file; NaN when the file is there
// but holds no finite number or refuses the read, so that anything computed with it is unreadable.
std::optional<double> readNumber(const QString& path) {
    const std::optional<QString> text = readAttribute(path);
    if (!text)
        return QFileInfo::exists(path) ? std::optional(std::numeric_limits<double>::quiet_NaN())
                                       : std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

std::optional<double> finiteOrNone(std::optional<double> value) {
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// The channel's own attribute, else the one its type shares.
std::optional<double> readShared(const QString& directory, const QString& channel, const QString& type,
                                 const QString& attribute) {
    // A channel's own attribute (e.g. in_accel_x_scale) wins over the one its type shares
    // (in_accel_scale).
    if (std::optional<double> own = readNumber(directory + channel + attribute))
        return own;
    // A channel without an axis has the type's name, so its own attribute was already the shared
    // one.
    if (channel == type)
        return std::nullopt;
    return readNumber(directory + type + attribute);
}

// One read of a motion sensor's three axes in the app's unit; runs on a worker.
std::optional<MotionVector> readMotion(const QString& device, MotionSource source) {
    const QString type = typeOf(int(source));
    const std::optional<double> x = readIioChannel(device, type, QStringLiteral("x"));
    const std::optional<double> y = readIioChannel(device, type, QStringLiteral("y"));
    const std::optional<double> z = readIioChannel(device, type, QStringLiteral("z"));
    // One missing axis fails the whole read.
    if (!x || !y || !z)
        return std::nullopt;
    const double factor = unitFactor(source);
    const MotionVector value{*x * factor, *y * factor, *z * factor};
    // A NaN from an unreadable file propagates through the product and is caught here.
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> readIioChannel(const QString& deviceDirectory, const QString& type,
                                     const QString& axis) {
    const QString directory = deviceDirectory + QLatin1Char('/');
    // Type "in_accel" with axis "x" gives "in_accel_x"; an empty axis, as for pressure, gives
    // "in_pressure".
    const QString channel = axis.isEmpty() ? type : type + QLatin1Char('_') + axis;
    const std::optional<double> raw = readNumber(directory + channel + QStringLiteral("_raw"));
    // A processed value is already in the type's unit.
    if (!raw)
        return finiteOrNone(readNumber(directory + channel + QStringLiteral("_input")));
    // Missing files default to scale 1 and offset 0; an unreadable one gives NaN and so no value.
    // For example, raw 512 with offset 0 and scale 0.0095 gives 4.864.
    const double scale = readShared(directory, channel, type, QStringLiteral("_scale")).value_or(1.0);
    const double offset = readShared(directory, channel, type, QStringLiteral("_offset")).value_or(0.0);
    return finiteOrNone((*raw + offset) * scale);
}

QString findIioDevice(const QString& root, const QString& type, const QStringList& axes) {
    const QDir devices(root + QStringLiteral("/sys/bus/iio/devices"));
    // Devices are tried in name order, and the first with every needed channel readable wins.
    const QStringList names = devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString device = devices.filePath(name);
        bool readable = true;
        // Pressure has no axes, so its axis-less channel is checked instead.
        if (axes.isEmpty())
            readable = readIioChannel(device, type).has_value();
        for (const QString& axis : axes)
            readable = readable && readIioChannel(device, type, axis).has_value();
        if (readable)
            return device;
    }
    return {};
}

LinuxMotion::LinuxMotion(Clock& clock, QString root)
    : m_clock(clock)
    , m_root(std::move(root)) {}

template <typename Work, typename Done> void LinuxMotion::onWorker(Work work, Done done) {
    using Result = std::invoke_result_t<Work>;
    // A child of this: gone with it, so a late result reaches nothing.
    auto* watcher = new QFutureWatcher<Result>(this);
    // `m_pending` counts worker jobs whose result has not yet been handled.
    ++m_pending;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, done = std::move(done)] {
        --m_pending;
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

SensorPresence LinuxMotion::presence(MotionSource source) const {
    return m_polls[int(source)].presence;
}

void LinuxMotion::start(MotionSource source, std::chrono::milliseconds interval) {
    startSlot(int(source), interval);
}

void LinuxMotion::stop(MotionSource source) {
    stopSlot(int(source));
}

SensorPresence LinuxMotion::relativeAltitudePresence() const {
    return m_polls[pressureSlot].presence;
}

void LinuxMotion::startRelativeAltitude() {
    startSlot(pressureSlot, pressureInterval);
}

void LinuxMotion::stopRelativeAltitude() {
    stopSlot(pressureSlot);
}

void LinuxMotion::startSlot(int slot, std::chrono::milliseconds interval) {
    Poll& poll = m_polls[slot];
    // At least 1 ms; a new interval while already running applies from the next scheduled poll.
    poll.interval = std::max(interval, std::chrono::milliseconds(1));
    if (poll.running)
        return;
    poll.running = true;
    // The device list is read once per start, not at every question about the sensor.
    const quint64 generation = poll.generation;
    onWorker(
        [root = m_root, type = typeOf(slot), axes = axesOf(slot)] { return findIioDevice(root, type, axes); },
        [this, slot, generation](const QString& device) { found(slot, generation, device); });
}

void LinuxMotion::stopSlot(int slot) {
    Poll& poll = m_polls[slot];
    poll.running = false;
    // Invalidates every pending discovery, timer and read of the run that ended.
    ++poll.generation;
    setPresence(slot, SensorPresence::unknown);
}

void LinuxMotion::found(int slot, quint64 generation, const QString& device) {
    Poll& poll = m_polls[slot];
    // A result for a run that was stopped or replaced is ignored.
    if (!poll.running || poll.generation != generation)
        return;
    poll.device = device;
    // An empty path means no device: absent, and no polling.
    setPresence(slot, device.isEmpty() ? SensorPresence::absent : SensorPresence::present);
    if (!device.isEmpty())
        schedule(slot);
}

void LinuxMotion::setPresence(int slot, SensorPresence presence) {
    if (m_polls[slot].presence == presence)
        return;
    m_polls[slot].presence = presence;
    emit presenceChanged();
}

void LinuxMotion::schedule(int slot) {
    const Poll& poll = m_polls[slot];
    const quint64 generation = poll.generation;
    m_clock.callAfter(poll.interval, this, [this, slot, generation] { this->poll(slot, generation); });
}

void LinuxMotion::poll(int slot, quint64 generation) {
    Poll& poll = m_polls[slot];
    if (!poll.running || poll.generation != generation)
        return;
    // The next poll is scheduled before reading, so the pace does not depend on how long a read
    // takes.
    schedule(slot);
    // While a read is still running, this tick is skipped rather than queued.
    if (poll.reading)
        return;
    poll.reading = true;
    if (slot == pressureSlot) {
        onWorker([device = poll.device] { return readIioChannel(device, pressureType); },
                 [this, generation](std::optional<double> kilopascals) {
                     if (!readEnded(pressureSlot, generation))
                         return;
                     if (kilopascals)
                         emit pressureSampled(*kilopascals);
                     else
                         emit pressureFailed();
                 });
        return;
    }
    const auto source = MotionSource(slot);
    onWorker([device = poll.device, source] { return readMotion(device, source); },
             [this, slot, source, generation](std::optional<MotionVector> value) {
                 if (!readEnded(slot, generation))
                     return;
                 if (value)
                     emit sampled(source, *value);
                 else
                     emit sampleFailed(source);
             });
}

bool LinuxMotion::readEnded(int slot, quint64 generation) {
    Poll& poll = m_polls[slot];
    // Cleared for every finished read, stale or not, before the generation is compared.
    poll.reading = false;
    return poll.running && poll.generation == generation;
}

} // namespace velk
