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
    bool isAvailable(MotionSource source) const override { return available[int(source)]; }
    void start(MotionSource source, std::chrono::milliseconds interval) override {
        running[int(source)] = true;
        intervals[int(source)] = interval;
    }
    void stop(MotionSource source) override { running[int(source)] = false; }
    bool isRunning(MotionSource source) const { return running[int(source)]; }

    bool isRelativeAltitudeAvailable() const override { return altitudeAvailable; }
    void startRelativeAltitude() override { altitudeRunning = true; }
    void stopRelativeAltitude() override { altitudeRunning = false; }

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

    std::array<bool, 3> available{true, true, true};
    std::array<bool, 3> running{};
    std::array<std::chrono::milliseconds, 3> intervals{};
    bool altitudeAvailable = true;
    bool altitudeRunning = false;
};

} // namespace velk
