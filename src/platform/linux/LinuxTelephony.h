#pragma once

#include "platform/Telephony.h"

#include <QDBusConnection>

namespace velk {

// The cellular side as ModemManager reports it on the system bus: one reading asks for the
// modems once and for their SIMs' types, each call awaited with its own time limit. No bus, no
// ModemManager, no answer in time or no modem means no cellular service, as on a phone without
// a SIM.
class LinuxTelephony final : public Telephony {
public:
    // How long one call to the bus may take before it counts as no answer.
    static constexpr int defaultReplyTimeoutMs = 500;

    explicit LinuxTelephony(QDBusConnection bus, int replyTimeoutMs = defaultReplyTimeoutMs);

    QCoro::Task<TelephonyReading> read() override;

private:
    QDBusConnection m_bus;
    int m_replyTimeoutMs;
};

} // namespace velk
