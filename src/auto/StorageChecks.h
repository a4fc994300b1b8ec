#pragma once

#include "RunContext.h"

#include <QCoro/QCoroTask>

namespace velk {

// Steps 11 and 12 of the automatic run: the storage write and read-back test (test 77), then
// "RAM pattern test (256 MB)…", then the memory pattern test (test 78).
QCoro::Task<> runStorageChecks(const RunContext& context);

} // namespace velk
