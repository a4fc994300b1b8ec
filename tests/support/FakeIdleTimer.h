#pragma once

#include "platform/IdleTimer.h"

namespace velk {

// Remembers whether the idle timer is disabled and how often it was set.
class FakeIdleTimer final : public IdleTimer {
public:
    bool isDisabled() const override { return disabled; }
    void setDisabled(bool value) override {
        disabled = value;
        ++changes;
    }

    bool disabled = false;
    int changes = 0;
};

} // namespace velk
