#pragma once

#include "platform/DeviceSensors.h"

#include <QString>
#include <set>

namespace velk {

// The name of a device orientation as the rotation test lists it; "unknown" for none.
QString orientationName(DeviceOrientation orientation);
// Whether the phone seen in `name` was turned about its screen axis (not lying flat).
bool countsAsRotation(const QString& name);

// What the sensors screen has seen of the proximity sensor, the screen brightness and the
// orientation. Each handler takes the platform's current reading and says whether its test now
// counts as exercised.
struct SensorsState {
    bool proximityNear = false;
    bool proximitySeenNear = false;
    bool proximitySeenFar = false; // far after near
    double startBrightness = 0;
    double brightness = 0;
    std::set<QString> orientations; // sorted ascending

    // The screen is shown anew: the brightness of this moment is the new start.
    void restartBrightness(double level);

    bool proximityChanged(bool near);
    bool brightnessChanged(double level);
    bool orientationChanged(DeviceOrientation orientation);

    QString proximityLine() const;
    QString proximityValue() const;
    QString brightnessLine() const;
    QString brightnessValue() const;
    QString orientationsLine() const;
    QString orientationsValue() const;
};

} // namespace velk
