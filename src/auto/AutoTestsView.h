#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

#include <QList>
#include <memory>

namespace velk {

class AutoRunner;
class Button;
class ListSection;
class ResultStore;

// The catalogue tests that hold an automated result, in catalogue order: the rows of "Results so
// far". Tests without a result and tests the operator confirmed are left out.
QList<qint64> automatedResultIds(const ResultStore& store);

// The screen that starts the automatic run and watches it: the introduction and the run button,
// the run's progress sentences while there are any, and a row for every automated result in the
// store. The app has one runner (`Environment::runs`), made the first time such a screen is shown:
// a screen shown anew shows the run that is going on, with its sentences, and never starts a second
// one. Closing the screen does not stop a run.
class AutoTestsView final : public Page {
    Q_OBJECT

public:
    explicit AutoTestsView(const Environment& env, QWidget* parent = nullptr);
    ~AutoTestsView() override;

    // The app's runner; none until the screen has been shown.
    AutoRunner* runner() const { return m_runner.get(); }
    Button* runButton() const { return m_button; }
    ListSection* progressSection() const { return m_progress; }
    ListSection* resultsSection() const { return m_results; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeRunner();
    void startRun();
    void refreshButton();
    void refreshProgress();
    void refreshResults();

    Environment m_env;
    std::shared_ptr<AutoRunner> m_runner;
    Button* m_button;
    ListSection* m_progress;
    ListSection* m_results;
};

} // namespace velk
