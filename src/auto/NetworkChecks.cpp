#include "NetworkChecks.h"

namespace velk {

QCoro::Task<> runNetworkChecks(const RunContext& context) {
    // Steps 13 to 16, the network and cellular checks, come later.
    Q_UNUSED(context);
    co_return;
}

} // namespace velk
