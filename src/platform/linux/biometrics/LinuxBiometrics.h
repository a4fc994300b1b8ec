#pragma once

#include "platform/Biometrics.h"

#include <QDBusConnection>
#include <chrono>

namespace velk {

class Clock;

// The time limits of the fingerprint service's calls (see LinuxBiometrics).
struct FprintdLimits {
    // A running fprintd asks polkit before it answers most calls, and opens the reader for a
    // claim: on a loaded machine answers after 2 s happen, so each call has 5 s.
    std::chrono::milliseconds call{5000};
    std::chrono::milliseconds activation{10'000};
    // The whole detection, past the start of fprintd when the bus must start it: the list of
    // readers and each reader's fingers, at most 10 s however many readers stay silent.
    std::chrono::milliseconds detection{10'000};
    // How long the operator has to touch the reader.
    std::chrono::milliseconds verify{30'000};
};

// Biometrics on this machine: fingerprint readers through fprintd on the system bus (see
// FprintdReply.h for how its answers map). No bus or no fprintd means no biometric hardware; an
// fprintd that does not answer in time, or refuses access, is the context's problem, never an
// absent reader. Each context asks afresh when it is asked whether it can evaluate. The
// calls to fprintd are timed on the platform clock: each has `call`, except the one that makes the
// bus start fprintd (it starts on demand), which has `activation`. The whole detection has one
// deadline, `detection` after its start (plus `activation` when fprintd is started), so that it
// ends within seconds however many readers stay silent.
//
// An authentication claims the first reader with an enrolled finger, verifies any finger on it
// and releases it again, showing a prompt with the app's reason meanwhile. The verification ends
// on the reader's answer, when fprintd leaves the bus, when the prompt is cancelled or when
// `verify` has passed on the platform clock. A reader that fails and is then gone from fprintd's
// list was unplugged.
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
