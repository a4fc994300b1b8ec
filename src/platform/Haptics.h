#pragma once

#include <QCoro/QCoroTask>

namespace velk {

// The phone's vibration motor. The two pulses return at once; on a phone without a motor they do
// nothing, and neither says whether the motor moved.
class Haptics {
public:
    virtual ~Haptics() = default;

    // Whether the phone has a vibration motor; answered on the main thread. The pulses go to the
    // motor this found: ask before pulsing.
    virtual QCoro::Task<bool> hasMotor() = 0;
    // The phone's own vibration: one buzz of the motor, about 0.4 s.
    virtual void vibrate() = 0;
    // One heavy impact: a short, strong knock.
    virtual void heavyImpact() = 0;
};

} // namespace velk
