#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

// The display and touch test list: what the automatic run read about the display, the full-screen
// exercises of the panel and the touch screen and the verdict cards of the "Display" group.
class DisplayTestView : public Page {
    Q_OBJECT

public:
    explicit DisplayTestView(const Environment& env, QWidget* parent = nullptr);

private:
    Environment m_env;
};

} // namespace velk
