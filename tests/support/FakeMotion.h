#pragma once

#include "platform/Motion.h"

#include <QList>
#include <array>

namespace velk {

// Motion sensors whose presence a test sets and whose samples it sends. Every sensor is present
// until the test says otherwise; a sample is delivered only while its source runs, as a real
// sensor sends nothing when stopped.
class FakeMotion final : public Motion {
    Q_OBJECT

public:
    SensorPresence presence(MotionSource source) const override { return presences[int(source)]; }
    void start(MotionSource source, std::chrono::milliseconds interval) override {
        running[int(source)] = true;
        intervals[int(source)] = interval;
    }
    void stop(MotionSource source) override { running[int(source)] = false; }
    bool isRunning(MotionSource source) const { return running[int(source)]; }

    SensorPresence relativeAltitudePresence() const override { return altitudePresence; }
    void startRelativeAltitude() override { altitudeRunning = true; }
    void stopRelativeAltitude() override { altitudeRunning = false; }

    // The platform has looked for the sensor.
    void setPresence(MotionSource source, SensorPresence value) {
        presences[int(source)] = value;
        emit presenceChanged();
    }
    void setAltitudePresence(SensorPresence value) {
        altitudePresence = value;
        emit presenceChanged();
    }

    void send(MotionSource source, MotionVector value) {
        if (running[int(source)])
            emit sampled(source, value);
    }
    void fail(MotionSource source) {
        if (running[int(source)])
            emit sampleFailed(source);
    }
    void sendPressure(double kilopascals) {
        if (altitudeRunning)
            emit pressureSampled(kilopascals);
    }
    void failPressure() {
        if (altitudeRunning)
            emit pressureFailed();
    }

    std::array<SensorPresence, 3> presences{SensorPresence::present, SensorPresence::present,
                                            SensorPresence::present};
    std::array<bool, 3> running{};
    std::array<std::chrono::milliseconds, 3> intervals{};
    SensorPresence altitudePresence = SensorPresence::present;
    bool altitudeRunning = false;
};

} // namespace velk
