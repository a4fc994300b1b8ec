#include "StorageChecks.h"

namespace velk {

QCoro::Task<> runStorageChecks(const RunContext& context) {
    // Step 11, the storage write and read-back test (test 77), comes later.
    context.addLine(QStringLiteral("RAM pattern test (256 MB)…"));
    // Step 12, the memory pattern test (test 78), comes later.
    co_return;
}

} // namespace velk
