/*
 * Holds the navigation stack rooted at the home checklist and, with a launch selector, pushes one
 * extra screen. The first show schedules the push. The push resolves the selector to a screen.
 * `m_deep` guards against pushing twice and is cleared when that screen is popped.
 */
#include "RootView.h"

#include "AppScreens.h"
#include "ChecklistView.h"
#include "platform/Clock.h"
#include "platform/IdleTimer.h"
#include "platform/Platform.h"

#include <QShowEvent>

namespace velk {

using namespace std::chrono_literals;

RootView::RootView(const Environment& env, std::optional<QString> launchSelector, QWidget* parent)
    : NavigationStack(new ChecklistView(env), parent)
    , m_env(env)
    , m_selector(std::move(launchSelector)) {}

void RootView::showEvent(QShowEvent* event) {
    NavigationStack::showEvent(event);
    // Once, when the window first appears; a window restored later does not push again.
    if (!m_scheduled) {
        m_scheduled = true;
        scheduleLaunchScreen();
    }
}

void RootView::scheduleLaunchScreen() {
    if (!m_selector)
        return;
    // With a selector, the idle timer is turned off before the delayed push, which keeps the
    // display awake.
    m_env.platform.idleTimer->setDisabled(true);
    m_env.platform.clock->callAfter(600ms, this, [this] { pushLaunchScreen(); });
}

void RootView::pushLaunchScreen() {
    // While the launch screen is still on the stack, a second push is skipped.
    if (m_deep)
        return;
    m_deep = true;
    // The pop callback clears the flag, so `isDeep` reports false after going back.
    push(makeLaunchScreen(destination(*m_selector), m_env), [this] { m_deep = false; });
}

} // namespace velk
