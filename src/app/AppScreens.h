#pragma once

#include "LaunchSelector.h"
#include "results/Environment.h"

namespace velk {

class Page;

// The app's screens by kind, for the links of lower layers (`Environment::makeScreen`).
Page* makeAppScreen(ScreenId id, const Environment& env);

// The screen a launch selector opens on top of the home checklist.
Page* makeLaunchScreen(const LaunchDestination& destination, const Environment& env);

} // namespace velk
