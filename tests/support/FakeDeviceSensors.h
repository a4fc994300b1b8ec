#pragma once

#include "platform/DeviceSensors.h"

namespace velk {

// A proximity sensor and an orientation that a test moves. Changes are announced only while
// monitoring is on or orientation notices are begun, as the platform does.
class FakeDeviceSensors final : public DeviceSensors {
    Q_OBJECT

public:
    SensorPresence proximityPresence() const override { return presence; }
    void setProximityMonitoringEnabled(bool enabled) override {
        proximityMonitoring = enabled;
        if (!enabled)
            near = false;
    }
    bool proximityState() const override { return near; }

    SensorPresence orientationPresence() const override { return orientationSource; }
    // Begun, it reports the orientation it holds, as the platform does once it has read it.
    void beginOrientationNotifications() override {
        orientationNotices = true;
        if (held != DeviceOrientation::unknown)
            emit orientationChanged();
    }
    void endOrientationNotifications() override { orientationNotices = false; }
    DeviceOrientation orientation() const override {
        return orientationNotices ? held : DeviceOrientation::unknown;
    }

    void setNear(bool value) {
        near = value;
        if (proximityMonitoring)
            emit proximityStateChanged();
    }
    void setOrientation(DeviceOrientation value) {
        held = value;
        if (orientationNotices)
            emit orientationChanged();
    }
    void setPresence(SensorPresence value) {
        presence = value;
        emit proximityPresenceChanged();
    }
    void setOrientationPresence(SensorPresence value) {
        orientationSource = value;
        emit orientationPresenceChanged();
    }

    SensorPresence presence = SensorPresence::present;
    SensorPresence orientationSource = SensorPresence::present;
    bool proximityMonitoring = false;
    bool orientationNotices = false;
    bool near = false;
    DeviceOrientation held = DeviceOrientation::unknown;
};

} // namespace velk
