#pragma once

#include "SensorPresence.h"

#include <QObject>

namespace velk {

// How the device is held, by the phone's own numbering.
enum class DeviceOrientation : int {
    unknown = 0,
    portrait = 1,
    portraitUpsideDown = 2,
    landscapeLeft = 3,
    landscapeRight = 4,
    faceUp = 5,
    faceDown = 6,
};

// The proximity sensor and the device orientation. The proximity state is reported only while
// monitoring is on, the orientation only between begin and end of its notifications; outside
// those the state reads far and the orientation unknown. Whether each sensor exists is known once
// the platform has answered, at the latest after monitoring or notifications have begun. Notices
// arrive on the main thread.
class DeviceSensors : public QObject {
    Q_OBJECT

public:
    virtual SensorPresence proximityPresence() const = 0;
    virtual void setProximityMonitoringEnabled(bool enabled) = 0;
    // An object is near the sensor now.
    virtual bool proximityState() const = 0;

    // Whether the device can tell its orientation.
    virtual SensorPresence orientationPresence() const = 0;
    virtual void beginOrientationNotifications() = 0;
    virtual void endOrientationNotifications() = 0;
    virtual DeviceOrientation orientation() const = 0;

signals:
    void proximityPresenceChanged();
    void proximityStateChanged();
    void orientationPresenceChanged();
    void orientationChanged();
};

} // namespace velk
