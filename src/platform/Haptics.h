#pragma once

namespace velk {

// The phone's vibration motor. Both calls return at once; on a phone without a motor they do
// nothing, and neither says whether the motor moved.
class Haptics {
public:
    virtual ~Haptics() = default;

    // The phone's own vibration: one buzz of the motor, about 0.4 s.
    virtual void vibrate() = 0;
    // One heavy impact: a short, strong knock.
    virtual void heavyImpact() = 0;
};

} // namespace velk
