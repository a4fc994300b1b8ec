#pragma once

#include "GuidedSteps.h"
#include "results/Environment.h"
#include "ui/Page.h"

#include <QPointer>
#include <optional>

namespace velk {

class Button;
class Label;
class ProgressBar;

// The guided QC flow: the fourteen steps of one inspection, one screen at a time, framed by the
// step's title, a progress bar and its open tests, with Back and Next. Leaving a step whose tests
// are still open asks first. A step's screen is made when the step is entered and kept while the
// step is shown; store changes only refresh the frame.
class GuidedQCView final : public Page {
    Q_OBJECT

public:
    // `index` is the start position; one outside 0 to 13 is taken as the nearest step.
    explicit GuidedQCView(const Environment& env, int index = 0, QWidget* parent = nullptr);

    int index() const { return m_index; }
    Page* stepScreen() const { return m_screen; }
    Button* backButton() const { return m_back; }
    Button* nextButton() const { return m_next; }
    Label* statusLine() const { return m_status; }

    void goBack();
    void goNext();
    void skipStep();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enterStep(int index);
    void refreshFrame();
    void fitStatusLine();
    Page* makeStepScreen(int index) const;

    Environment m_env;
    int m_index = 0;
    Label* m_heading;
    ProgressBar* m_progress;
    Label* m_status;
    std::optional<StepStatusLine> m_statusLine;
    QWidget* m_screenHolder;
    QPointer<Page> m_screen;
    Button* m_back;
    Button* m_next;
};

} // namespace velk
