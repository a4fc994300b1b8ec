#pragma once

#include "RunContext.h"
#include "results/TestStatus.h"

#include <QString>

namespace velk {

// One verdict that a step of the automatic run decides, before it goes into the store.
struct CheckRecord {
    qint64 testId = 0;
    TestStatus status = TestStatus::pass;
    QString value;
    QString observation;

    friend bool operator==(const CheckRecord&, const CheckRecord&) = default;
};

// Records `check` through the run (method `automated`).
inline void recordCheck(const RunContext& context, const CheckRecord& check) {
    context.record(check.testId, check.status, check.value, check.observation);
}

} // namespace velk
