/*
 * Turns raw motion and pressure samples into the latest readings, their display texts and the
 * "moved" flags, which stay set once set. Samples arrive through the platform's signals, either at
 * onSample or at the pressure lambdas. These drop out-of-range values, store the reading, widen
 * the running extremes and emit changed. start and stop switch the platform's sources on and off.
 * The extremes and flags are never reset, so the verdict of one reader covers its whole life.
 */
#include "MotionReader.h"

#include "results/NumberText.h"

#include <algorithm>
#include <cmath>

namespace velk {

namespace {

// The flag is set when the spread between the smallest and largest value seen passes the
// threshold. For example, accelerometer magnitudes of 0.98 g and 1.30 g differ by 0.32, which is
// above 0.25.
constexpr double accelSpreadThreshold = 0.25; // g
// The gyroscope needs no spread: one sample whose magnitude is above 1 rad/s is enough.
constexpr double rotationThreshold = 1.0;     // rad/s
constexpr double magSpreadThreshold = 15;     // µT

constexpr MotionSource motionSources[] = {MotionSource::accelerometer, MotionSource::gyroscope,
                                          MotionSource::magnetometer};

double magnitude(const MotionVector& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

QString fixed(double value, int decimals) {
    return fixedText(value, decimals);
}

QString axesText(const MotionVector& v, int decimals) {
    return QStringLiteral("x=") + fixed(v.x, decimals) + QStringLiteral(" y=") + fixed(v.y, decimals) +
           QStringLiteral(" z=") + fixed(v.z, decimals);
}

const QString noReading = QStringLiteral("-");

// Beyond what any phone's sensor measures: a value out there is a misread, never a reading.
double rangeOf(MotionSource source) {
    switch (source) {
    case MotionSource::accelerometer:
        return 200; // g
    case MotionSource::gyroscope:
        return 100; // rad/s
    case MotionSource::magnetometer:
        return 10'000; // µT
    }
    // Only for a source outside the three enumerators. A range of 0 then accepts an axis only when
    // it is exactly zero.
    return 0;
}
constexpr double pressureRange = 200; // kPa

bool withinRange(double value, double range) {
    return std::isfinite(value) && std::abs(value) <= range;
}

bool isReading(MotionSource source, const MotionVector& v) {
    const double range = rangeOf(source);
    return withinRange(v.x, range) && withinRange(v.y, range) && withinRange(v.z, range);
}

bool isPressure(double kilopascals) {
    // Zero and negative pressures fail too, so a reading of 0 kPa clears the stored pressure.
    return withinRange(kilopascals, pressureRange) && kilopascals > 0;
}

} // namespace

MotionReader::MotionReader(Motion& motion, QObject* parent)
    : QObject(parent)
    , m_motion(&motion) {
    // The reader is the context: a sample that arrives after it is gone is dropped.
    connect(&motion, &Motion::sampled, this, &MotionReader::onSample);
    connect(&motion, &Motion::pressureSampled, this, [this](double kilopascals) {
        // A pressure out of range is no pressure, as a failed sample is.
        if (isPressure(kilopascals))
            m_pressure = kilopascals;
        else
            m_pressure.reset();
        // Emitted even when the value is rejected, so the display can drop a pressure that has
        // just been cleared.
        emit changed();
    });
    connect(&motion, &Motion::pressureFailed, this, [this] {
        m_pressure.reset();
        emit changed();
    });
}

MotionReader::~MotionReader() {
    stop();
}

void MotionReader::start() {
    // m_motion is a QPointer, so start and stop do nothing once the platform's Motion object has
    // been destroyed; this includes the call from the destructor.
    if (!m_motion)
        return;
    for (MotionSource source : motionSources) {
        // Unknown presence still starts the source, so a sensor the platform has not yet answered
        // for is polled.
        if (m_motion->presence(source) != SensorPresence::absent)
            m_motion->start(source, updateInterval);
    }
    if (m_motion->relativeAltitudePresence() != SensorPresence::absent)
        m_motion->startRelativeAltitude();
}

void MotionReader::stop() {
    if (!m_motion)
        return;
    // Every source is asked to stop, including any that start skipped as absent.
    for (MotionSource source : motionSources)
        m_motion->stop(source);
    m_motion->stopRelativeAltitude();
}

void MotionReader::onSample(MotionSource source, MotionVector value) {
    // Like a failed sample: the last reading and the flags stay as they are.
    if (!isReading(source, value))
        return;
    switch (source) {
    case MotionSource::accelerometer:
        acceleration(value);
        break;
    case MotionSource::gyroscope:
        rotation(value);
        break;
    case MotionSource::magnetometer:
        magneticField(value);
        break;
    }
    emit changed();
}

void MotionReader::acceleration(MotionVector value) {
    m_accel = value;
    const double m = magnitude(value);
    // The minimum and maximum start at the extreme doubles, so the first sample sets both and
    // gives a spread of 0. At least two different magnitudes are needed before the flag can be
    // set.
    m_aMin = std::min(m_aMin, m);
    m_aMax = std::max(m_aMax, m);
    // The extremes only ever widen, so the flag stays true once it is set.
    if (m_aMax - m_aMin > accelSpreadThreshold)
        m_accelMoved = true;
}

void MotionReader::rotation(MotionVector value) {
    m_gyro = value;
    if (magnitude(value) > rotationThreshold)
        m_gyroMoved = true;
}

void MotionReader::magneticField(MotionVector value) {
    m_mag = value;
    // The spread of x + y alone, not of the magnitude; z never counts.
    const double v = value.x + value.y;
    m_mMin = std::min(m_mMin, v);
    m_mMax = std::max(m_mMax, v);
    if (m_mMax - m_mMin > magSpreadThreshold)
        m_magMoved = true;
}

QString MotionReader::accelText() const {
    return m_accel ? axesText(*m_accel, 2) + QStringLiteral(" g") : noReading;
}

QString MotionReader::gyroText() const {
    return m_gyro ? axesText(*m_gyro, 2) + QStringLiteral(" rad/s") : noReading;
}

QString MotionReader::magText() const {
    if (!m_mag)
        return noReading;
    // The magnitude is rounded to whole µT. For example, x=30 y=-20 z=10 gives |B|=37, since the
    // square root of 1400 is about 37.4.
    return axesText(*m_mag, 0) + QStringLiteral(" uT (|B|=") + fixed(magnitude(*m_mag), 0) + QLatin1Char(')');
}

QString MotionReader::pressureText() const {
    return m_pressure ? fixed(*m_pressure, 1) + QStringLiteral(" kPa") : noReading;
}

} // namespace velk
