#pragma once

#include "RunContext.h"

#include <QCoro/QCoroTask>

namespace velk {

// Steps 13 to 16 of the automatic run: the network path (tests 42, 62, 48), SIM services (46, 60),
// the embedded SIM (61) and the radio technology (47, 59). The run adds "Wi-Fi and cellular read"
// after them.
QCoro::Task<> runNetworkChecks(const RunContext& context);

} // namespace velk
