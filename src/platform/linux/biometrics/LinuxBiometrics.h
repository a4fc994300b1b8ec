#pragma once

#include "platform/Biometrics.h"

#include <QDBusConnection>
#include <chrono>

namespace velk {

class Clock;

// The time limits of the fingerprint service's calls (see LinuxBiometrics).
struct FprintdLimits {
    std::chrono::milliseconds call{1500};
    std::chrono::milliseconds activation{10'000};
    // The whole detection, past the start of fprintd when the bus must start it.
    std::chrono::milliseconds detection{3000};
    // How long the operator has to touch the reader.
    std::chrono::milliseconds verify{30'000};
};

// Biometrics on this machine: fingerprint readers through fprintd on the system bus (see
// FprintdReply.h for how its answers map). No bus, no fprintd or no answer in time means no
// biometric hardware. Each context asks afresh when it is asked whether it can evaluate. The
// calls to fprintd are timed on the platform clock: each has `call`, except the one that makes the
// bus start fprintd (it starts on demand), which has `activation`. The whole detection has one
// deadline, `detection` after its start (plus `activation` when fprintd is started), so that it
// ends within seconds however many readers stay silent.
//
// An authentication claims the first reader with an enrolled finger, verifies any finger on it
// and releases it again, showing a prompt with the app's reason meanwhile. The verification ends
// on the reader's answer, when fprintd leaves the bus, when the prompt is cancelled or when
// `verify` has passed on the platform clock.
class LinuxBiometrics final : public Biometrics {
public:
    using Limits = FprintdLimits;

    LinuxBiometrics(QDBusConnection bus, Clock& clock, Limits limits = {});

    std::unique_ptr<BiometricContext> makeContext() override;

private:
    QDBusConnection m_bus;
    Clock& m_clock;
    Limits m_limits;
};

} // namespace velk
