#pragma once

#include "platform/Telephony.h"

namespace velk {

// Cellular services a test sets: by default none at all (no maps), as on a phone without a SIM.
// Each reading copies the fields at once and is counted.
class FakeTelephony final : public Telephony {
public:
    QCoro::Task<TelephonyReading> read() override;

    std::optional<ServiceMap> providers;
    std::optional<ServiceMap> technologies;
    bool embeddedSim = false;

    int reads = 0;
};

} // namespace velk
