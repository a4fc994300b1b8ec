#include "Clock.h"

namespace velk {

namespace {

QCoro::Task<> runAfter(Clock* clock, std::chrono::milliseconds delay, QPointer<QObject> context,
                       std::function<void()> action) {
    co_await clock->sleep(delay);
    if (context)
        action();
}

} // namespace

void Clock::callAfter(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) {
    // The task runs on by itself; dropping its handle does not cancel it.
    runAfter(this, delay, context, std::move(action));
}

} // namespace velk
