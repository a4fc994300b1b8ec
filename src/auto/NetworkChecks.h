#pragma once

#include <QCoro/QCoroTask>

namespace velk {

struct RunContext;

// Steps 13 to 16 of the automatic run: the network path (42, 62, 48), the SIM services (46, 60),
// the embedded SIM (61) and the radio technology (47, 59), recorded in that order.
QCoro::Task<> runNetworkChecks(const RunContext& context);

} // namespace velk
