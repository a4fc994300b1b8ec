#include "RadioChecks.h"

namespace velk {

QCoro::Task<> runBluetoothCheck(const RunContext& context) {
    // Step 17, the Bluetooth check, comes later.
    Q_UNUSED(context);
    co_return;
}

QCoro::Task<> runLocationCheck(const RunContext& context) {
    // Step 21, the location check, comes later.
    Q_UNUSED(context);
    co_return;
}

} // namespace velk
