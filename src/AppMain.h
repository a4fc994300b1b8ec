#pragma once

#include <chrono>
#include <functional>

namespace velk {

// The app from its arguments to its end: the launch selector, the lock on the saved results, the
// one store and the window. `painted`, when given, is called once, after the window was first
// painted (the start-up benchmark stops there).
int runApp(int argc, char* argv[], std::function<void()> painted = {});

// How long the app, once its window has closed, waits for work still on the global thread pool
// (a read that a driver stalls) before it ends without it. Qt itself would wait with no deadline
// when the application goes, and keep the lock on the saved results, which are saved at each
// change, with it.
inline constexpr std::chrono::milliseconds poolDeadlineAtExit{2000};

} // namespace velk
