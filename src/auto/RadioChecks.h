#pragma once

#include "RunContext.h"

#include <QCoro/QCoroTask>

namespace velk {

// Step 17 of the automatic run: the Bluetooth state (tests 43 and 63). The run adds
// "Bluetooth read" after it.
QCoro::Task<> runBluetoothCheck(const RunContext& context);

// Step 21 of the automatic run: location permission and a fix (test 44). The run adds "GPS read"
// after it.
QCoro::Task<> runLocationCheck(const RunContext& context);

} // namespace velk
