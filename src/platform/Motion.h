#pragma once

#include "SensorPresence.h"

#include <QObject>
#include <chrono>

namespace velk {

// The three motion sensors of the phone.
enum class MotionSource { accelerometer, gyroscope, magnetometer };

// One sample of a motion sensor: acceleration in g, rotation rate in rad/s, magnetic field in µT.
struct MotionVector {
    double x = 0;
    double y = 0;
    double z = 0;
};

// The accelerometer, gyroscope and magnetometer, sampled at a set interval once started, and the
// barometer that carries the pressure of the relative-altitude updates. Whether the machine has a
// sensor may be known only once it has been started (the platform looks for it then, once per
// start); a sensor reported absent is not started. Samples, errors and presence changes arrive on
// the main thread.
class Motion : public QObject {
    Q_OBJECT

public:
    virtual SensorPresence presence(MotionSource source) const = 0;
    // Samples `source` every `interval` until stopped; starting it again only changes the interval.
    virtual void start(MotionSource source, std::chrono::milliseconds interval) = 0;
    virtual void stop(MotionSource source) = 0;

    virtual SensorPresence relativeAltitudePresence() const = 0;
    // Pressure samples at the platform's own rate until stopped.
    virtual void startRelativeAltitude() = 0;
    virtual void stopRelativeAltitude() = 0;

signals:
    void presenceChanged();
    void sampled(velk::MotionSource source, velk::MotionVector value);
    // A sampling time passed without a reading (the sensor could not be read).
    void sampleFailed(velk::MotionSource source);
    void pressureSampled(double kilopascals);
    void pressureFailed();
};

} // namespace velk
