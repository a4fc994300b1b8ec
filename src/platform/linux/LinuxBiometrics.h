#pragma once

#include "platform/Biometrics.h"

#include <QDBusConnection>
#include <chrono>

namespace velk {

class Clock;

// Biometrics on this machine: fingerprint readers through fprintd on the system bus (see
// FprintdReply.h for how its answers map). No bus, no fprintd or no answer in time means no
// biometric hardware. Each context asks afresh when it is asked whether it can evaluate; every
// call is awaited with its own time limit.
//
// An authentication claims the first reader with an enrolled finger, verifies any finger on it
// and releases it again, showing a prompt with the app's reason meanwhile. The verification ends
// on the reader's answer, when fprintd leaves the bus, when the prompt is cancelled or when
// `verifyTimeout` has passed on the platform clock.
class LinuxBiometrics final : public Biometrics {
public:
    // How long one call to the bus may take; the first may start fprintd.
    static constexpr int defaultReplyTimeoutMs = 1500;
    // How long the operator has to touch the reader.
    static constexpr std::chrono::milliseconds defaultVerifyTimeout{30'000};

    LinuxBiometrics(QDBusConnection bus, Clock& clock, int replyTimeoutMs = defaultReplyTimeoutMs,
                    std::chrono::milliseconds verifyTimeout = defaultVerifyTimeout);

    std::unique_ptr<BiometricContext> makeContext() override;

private:
    QDBusConnection m_bus;
    Clock& m_clock;
    int m_replyTimeoutMs;
    std::chrono::milliseconds m_verifyTimeout;
};

} // namespace velk
