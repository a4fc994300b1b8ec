#pragma once

namespace velk {

// The battery's state as the system reports it. `charging` and `full` both mean the device is on
// external power (below and at 100 %); `unplugged` means it runs on its battery.
enum class BatteryState : int { unknown = 0, unplugged = 1, charging = 2, full = 3 };

// The device's battery. Readings are given only while monitoring is on; with monitoring off, or
// without a battery, the state is `unknown` and the level negative.
class Battery {
public:
    virtual ~Battery() = default;

    virtual void setMonitoringEnabled(bool enabled) = 0;
    virtual bool isMonitoringEnabled() const = 0;

    virtual BatteryState state() const = 0;
    // The charge from 0 to 1; negative when it is not reported.
    virtual float level() const = 0;
};

} // namespace velk
