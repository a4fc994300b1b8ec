/*
 * Builds screens from the registry's entry for an id; a launch to the guided screen instead opens
 * it at the destination's chosen step.
 */
#include "AppScreens.h"

#include "GuidedQCView.h"
#include "ScreenRegistry.h"

namespace velk {

Page* makeAppScreen(ScreenId id, const Environment& env) {
    return screenEntry(id).make(env);
}

Page* makeLaunchScreen(const LaunchDestination& destination, const Environment& env) {
    if (destination.screen == ScreenId::Guided)
        return new GuidedQCView(env, destination.guidedStep);
    return makeAppScreen(destination.screen, env);
}

} // namespace velk
