#pragma once

#include "LaunchSelector.h"
#include "results/Environment.h"

namespace velk {

class Page;

// A new screen of the given kind, as the screen registry makes it; also the links of lower
// layers (`Environment::makeScreen`).
Page* makeAppScreen(ScreenId id, const Environment& env);

// The screen a launch selector opens on top of the home checklist.
Page* makeLaunchScreen(const LaunchDestination& destination, const Environment& env);

} // namespace velk
