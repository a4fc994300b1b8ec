#pragma once

namespace velk {

// The system's idle timer, which dims and locks the display when nobody touches it. Disabling it
// keeps the display awake until it is enabled again.
class IdleTimer {
public:
    virtual ~IdleTimer() = default;

    virtual bool isDisabled() const = 0;
    virtual void setDisabled(bool disabled) = 0;
};

} // namespace velk
