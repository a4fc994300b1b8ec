#pragma once

#include "platform/Battery.h"

namespace velk {

// A battery whose state and level a test sets. Like the phone's, it reports them only while
// monitoring is on (else unknown and -1), so a reading taken before monitoring starts shows.
class FakeBattery final : public Battery {
public:
    void setMonitoringEnabled(bool enabled) override { monitoring = enabled; }
    bool isMonitoringEnabled() const override { return monitoring; }
    BatteryState state() const override { return monitoring ? batteryState : BatteryState::unknown; }
    float level() const override { return monitoring ? batteryLevel : -1.0f; }

    bool monitoring = false;
    BatteryState batteryState = BatteryState::unplugged;
    float batteryLevel = 0.87f;
};

} // namespace velk
