#pragma once

#include <functional>

namespace velk {

// The app from its arguments to its end: the launch selector, the lock on the saved results, the
// one store and the window. `painted`, when given, is called once, after the window was first
// painted (the start-up benchmark stops there).
int runApp(int argc, char* argv[], std::function<void()> painted = {});

} // namespace velk
