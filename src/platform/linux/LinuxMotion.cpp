/*
 * Reads motion and pressure by polling the kernel's IIO devices in sysfs, under a configurable
 * root prefix. Each source has a Poll slot holding its device, interval, running flag and
 * generation. start finds a device and schedules a read on the clock, and each read schedules the
 * next. Stopping bumps the generation, so a read already queued does nothing. Raw counts become
 * kernel units through the channel's offset and scale, then the app's units through unitFactor.
 */
#include "LinuxMotion.h"

#include "SysfsFile.h"
#include "platform/Clock.h"

#include <QDir>
#include <cmath>

namespace velk {

namespace {

// The pressure poll's slot, kept apart from the slots the motion sources index by their enum
// value.
constexpr int pressureSlot = 3;
constexpr double standardGravity = 9.80665; // m/s² in one g
constexpr double microteslaPerGauss = 100;

const QStringList& axes() {
    static const QStringList xyz{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    return xyz;
}

QString typeOf(MotionSource source) {
    switch (source) {
    case MotionSource::accelerometer:
        return QStringLiteral("in_accel");
    case MotionSource::gyroscope:
        return QStringLiteral("in_anglvel");
    case MotionSource::magnetometer:
        return QStringLiteral("in_magn");
    }
    return {};
}

// From the kernel's unit to the one the app reports.
double unitFactor(MotionSource source) {
    switch (source) {
    case MotionSource::accelerometer:
        // The kernel reports acceleration in m/s² and the app in g, so 9.80665 m/s² becomes 1.0.
        return 1.0 / standardGravity;
    case MotionSource::gyroscope:
        return 1.0;
    case MotionSource::magnetometer:
        return microteslaPerGauss;
    }
    return 1.0;
}

const QString pressureType = QStringLiteral("in_pressure");

std::optional<double> readNumber(const QString& path) {
    const std::optional<QString> text = readAttribute(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    // Text that is not a number, or that parses to inf or nan, counts as no reading.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The channel's own attribute, else the one its type shares.
std::optional<double> readShared(const QString& directory, const QString& channel, const QString& type,
                                 const QString& attribute) {
    if (std::optional<double> own = readNumber(directory + channel + attribute))
        return own;
    // Without an axis the channel name is the type itself, so a shared lookup would only read the
    // same file again.
    if (channel == type)
        return std::nullopt;
    return readNumber(directory + type + attribute);
}

} // namespace

std::optional<double> readIioChannel(const QString& deviceDirectory, const QString& type,
                                     const QString& axis) {
    const QString directory = deviceDirectory + QLatin1Char('/');
    const QString channel = axis.isEmpty() ? type : type + QLatin1Char('_') + axis;
    const std::optional<double> raw = readNumber(directory + channel + QStringLiteral("_raw"));
    // A _raw file that exists but cannot be read makes the channel unreadable; it is no reason to
    // fall back to _input.
    if (!raw) {
        // A processed value is already in the type's unit.
        if (QFileInfo::exists(directory + channel + QStringLiteral("_raw")))
            return std::nullopt;
        return readNumber(directory + channel + QStringLiteral("_input"));
    }
    const double scale = readShared(directory, channel, type, QStringLiteral("_scale")).value_or(1.0);
    const double offset = readShared(directory, channel, type, QStringLiteral("_offset")).value_or(0.0);
    // The offset is added before scaling: raw 100, offset -2 and scale 0.5 give 49. A missing
    // scale counts as 1 and a missing offset as 0.
    return (*raw + offset) * scale;
}

QString findIioDevice(const QString& root, const QString& type, const QStringList& axes) {
    const QDir devices(root + QStringLiteral("/sys/bus/iio/devices"));
    const QStringList names = devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString device = devices.filePath(name);
        bool readable = true;
        // Devices are tried in name order, and the first that reads wins. An empty axis list means
        // the axisless channel, as for pressure. Otherwise every axis must read, and && skips the
        // reads after the first failure.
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

bool LinuxMotion::isAvailable(MotionSource source) const {
    // Scans sysfs on every call; nothing is cached.
    return !findIioDevice(m_root, typeOf(source), axes()).isEmpty();
}

void LinuxMotion::start(MotionSource source, std::chrono::milliseconds interval) {
    Poll& poll = m_polls[int(source)];
    // The interval is at least 1 ms. A source that is already running only takes the new interval,
    // from its next scheduling on, and keeps its device.
    poll.interval = std::max(interval, std::chrono::milliseconds(1));
    if (poll.running)
        return;
    poll.device = findIioDevice(m_root, typeOf(source), axes());
    if (poll.device.isEmpty())
        return;
    poll.running = true;
    schedule(int(source));
}

void LinuxMotion::stop(MotionSource source) {
    Poll& poll = m_polls[int(source)];
    poll.running = false;
    // Bumping the generation makes a read already queued on the clock return without reading or
    // rescheduling.
    ++poll.generation;
}

bool LinuxMotion::isRelativeAltitudeAvailable() const {
    return !findIioDevice(m_root, pressureType, {}).isEmpty();
}

void LinuxMotion::startRelativeAltitude() {
    Poll& poll = m_polls[pressureSlot];
    if (poll.running)
        return;
    poll.device = findIioDevice(m_root, pressureType, {});
    if (poll.device.isEmpty())
        return;
    poll.interval = pressureInterval;
    poll.running = true;
    schedule(pressureSlot);
}

void LinuxMotion::stopRelativeAltitude() {
    Poll& poll = m_polls[pressureSlot];
    poll.running = false;
    ++poll.generation;
}

void LinuxMotion::schedule(int slot) {
    const Poll& poll = m_polls[slot];
    const quint64 generation = poll.generation;
    // The generation is captured now, so the queued read can tell whether this run is still
    // current when it fires.
    m_clock.callAfter(poll.interval, this, [this, slot, generation] { this->poll(slot, generation); });
}

void LinuxMotion::poll(int slot, quint64 generation) {
    const Poll& poll = m_polls[slot];
    // A stop, or a stop followed by a start, between scheduling and firing leaves a different
    // generation, so only the newest chain of reads goes on.
    if (!poll.running || poll.generation != generation)
        return;
    if (slot == pressureSlot)
        readPressure(poll.device);
    else
        readMotion(MotionSource(slot), poll.device);
    // The handlers may have stopped this source meanwhile.
    if (m_polls[slot].running && m_polls[slot].generation == generation)
        schedule(slot);
}

void LinuxMotion::readMotion(MotionSource source, const QString& device) {
    const QString type = typeOf(source);
    const std::optional<double> x = readIioChannel(device, type, QStringLiteral("x"));
    const std::optional<double> y = readIioChannel(device, type, QStringLiteral("y"));
    const std::optional<double> z = readIioChannel(device, type, QStringLiteral("z"));
    // All three axes must read; one failure makes the whole sample fail.
    if (!x || !y || !z) {
        emit sampleFailed(source);
        return;
    }
    const double factor = unitFactor(source);
    emit sampled(source, MotionVector{*x * factor, *y * factor, *z * factor});
}

void LinuxMotion::readPressure(const QString& device) {
    if (const std::optional<double> kilopascals = readIioChannel(device, pressureType))
        emit pressureSampled(*kilopascals);
    else
        emit pressureFailed();
}

} // namespace velk
