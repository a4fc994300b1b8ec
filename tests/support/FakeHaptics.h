#pragma once

#include "platform/Haptics.h"

#include <QStringList>

namespace velk {

// Remembers every buzz and knock asked for, in order ("vibrate", "impact").
class FakeHaptics final : public Haptics {
public:
    void vibrate() override { calls << QStringLiteral("vibrate"); }
    void heavyImpact() override { calls << QStringLiteral("impact"); }

    QStringList calls;
};

} // namespace velk
