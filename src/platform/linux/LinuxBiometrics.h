#pragma once

#include "platform/Biometrics.h"

#include <QDBusConnection>

namespace velk {

// Biometrics on this machine: fingerprint readers through fprintd on the system bus (see
// FprintdReply.h for how its answers map). No bus, no fprintd or no answer in time means no
// biometric hardware. Each context asks afresh when it is asked whether it can evaluate; every
// call is awaited with its own time limit.
class LinuxBiometrics final : public Biometrics {
public:
    // How long one call to the bus may take; the first may start fprintd.
    static constexpr int defaultReplyTimeoutMs = 1500;

    explicit LinuxBiometrics(QDBusConnection bus, int replyTimeoutMs = defaultReplyTimeoutMs);

    std::unique_ptr<BiometricContext> makeContext() override;

private:
    QDBusConnection m_bus;
    int m_replyTimeoutMs;
};

} // namespace velk
