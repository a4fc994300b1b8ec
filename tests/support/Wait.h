#pragma once

#include <functional>

namespace velk::test {

// Serves the event loop until `condition` holds or `timeoutMs` of real time have passed; says
// whether it holds. It waits for events (a reply, a finished worker), it does not sleep.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10'000);

// Deletes now what `deleteLater` left for the event loop.
void flushDeletes();

// Lets finished workers of the global thread pool and the events they queued reach the main thread.
void settle();

} // namespace velk::test
