#pragma once

#include "CheckRecord.h"
#include "RunContext.h"
#include "platform/Bluetooth.h"
#include "platform/Location.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

namespace velk {

// Tests 43 and 63, in that order, from the Bluetooth state read last.
QList<CheckRecord> bluetoothRecords(BluetoothState state);

// Allowed always or while in use.
bool isLocationAuthorized(LocationAuthorizationStatus status);
// Test 44: without permission; else by the fix the wait ended with (none: no fix).
CheckRecord locationRecord(bool permitted, const std::optional<LocationFix>& fix);

// Step 17 of the automatic run: a Bluetooth central made for this step, up to 12 waits of 0.25 s
// for its first report, the verdicts of tests 43 and 63, then the central is released. Every run
// starts from an unknown state. The run adds "Bluetooth read" after it.
QCoro::Task<> runBluetoothCheck(const RunContext& context);

// Step 21 of the automatic run: the location permission (asked when never asked, then up to 12
// waits of 0.5 s for the answer), then location updates with up to 20 waits of 0.5 s for a fix,
// stopped before the verdict of test 44. Every run starts without a fix. The run adds "GPS read"
// after it.
QCoro::Task<> runLocationCheck(const RunContext& context);

} // namespace velk
