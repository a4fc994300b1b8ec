/*
 * Forwards a step's verdicts to the result store, always with the automated method, and its waits
 * to the platform clock's sleep.
 */
#include "RunContext.h"

#include "platform/Clock.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"

namespace velk {

void RunContext::record(qint64 testId, TestStatus status, const QString& value,
                        const QString& observation) const {
    store.record(testId, status, value, observation, TestMethod::automated);
}

QCoro::Task<> RunContext::sleep(std::chrono::milliseconds duration) const {
    co_await platform.clock->sleep(duration);
}

} // namespace velk
