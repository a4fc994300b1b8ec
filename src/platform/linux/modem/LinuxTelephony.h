#pragma once

#include "platform/Telephony.h"

#include <QDBusConnection>

namespace velk {

// The cellular side as ModemManager reports it on the system bus: one reading asks for the
// modems once and for their SIMs' types, all within one deadline for the whole reading. No bus,
// no ModemManager, no answer in time or no modem means no cellular service, as on a phone without
// a SIM; SIMs not asked by the deadline count as not embedded.
class LinuxTelephony final : public Telephony {
public:
    // How long one whole reading may take, however many modems and SIMs there are.
    static constexpr int defaultReadDeadlineMs = 3'000;

    explicit LinuxTelephony(QDBusConnection bus, int readDeadlineMs = defaultReadDeadlineMs);

    QCoro::Task<TelephonyReading> read() override;

private:
    QDBusConnection m_bus;
    int m_readDeadlineMs;
};

} // namespace velk
