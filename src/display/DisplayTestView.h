#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

class InsetGroupedList;

// The display and touch test list: what the automatic run read about the display, the full-screen
// exercises of the panel and the touch screen, the verdict cards of the "Display" group and the
// display-originality questionnaire. It holds no state: every card and row follows the store.
class DisplayTestView : public Page {
    Q_OBJECT

public:
    explicit DisplayTestView(const Environment& env, QWidget* parent = nullptr);

    InsetGroupedList* list() const { return m_list; }

private:
    void addAutomaticSection();
    void addColourSection();
    void addTouchSection();
    void addOriginalitySection();
    void addBurnInSection();

    Environment m_env;
    InsetGroupedList* m_list;
};

} // namespace velk
