#pragma once

#include "platform/Telephony.h"

#include <QDBusConnection>

namespace velk {

// The cellular side as ModemManager reports it on the system bus. Every question is one short
// call; no bus, no ModemManager, no answer in time or no modem means no cellular service, as on a
// phone without a SIM.
class LinuxTelephony final : public Telephony {
public:
    // How long one call to the bus may take before it counts as no answer.
    static constexpr int defaultReplyTimeoutMs = 500;

    explicit LinuxTelephony(QDBusConnection bus = QDBusConnection::systemBus(),
                            int replyTimeoutMs = defaultReplyTimeoutMs);

    std::unique_ptr<TelephonyNetworkInfo> makeNetworkInfo() override;
    bool supportsEmbeddedSIM() override;

private:
    QDBusConnection m_bus;
    int m_replyTimeoutMs;
};

} // namespace velk
