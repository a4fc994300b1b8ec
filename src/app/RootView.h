#pragma once

#include "LaunchSelector.h"
#include "results/Environment.h"
#include "ui/NavigationStack.h"

#include <optional>

namespace velk {

// The app's one navigation stack, rooted at the home checklist. With a launch selector, the
// first time the window is shown the display is kept awake and, 0.6 s later, the selected
// screen is pushed above the home checklist; going back from it clears the launch flag.
class RootView final : public NavigationStack {
    Q_OBJECT

public:
    RootView(const Environment& env, std::optional<QString> launchSelector, QWidget* parent = nullptr);

    // The launch screen is on the stack.
    bool isDeep() const { return m_deep; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleLaunchScreen();
    void pushLaunchScreen();

    Environment m_env;
    std::optional<QString> m_selector;
    bool m_scheduled = false;
    bool m_deep = false;
};

} // namespace velk
