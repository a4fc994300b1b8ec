#pragma once

#include "platform/Haptics.h"

#include <QStringList>

namespace velk {

// A motor a test says is there or not; remembers every buzz and knock asked for, in order
// ("vibrate", "impact").
class FakeHaptics final : public Haptics {
public:
    QCoro::Task<bool> hasMotor() override { co_return motor; }
    void vibrate() override { calls << QStringLiteral("vibrate"); }
    void heavyImpact() override { calls << QStringLiteral("impact"); }

    bool motor = true;
    QStringList calls;
};

} // namespace velk
