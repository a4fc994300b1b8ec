#pragma once

#include "results/ScreenId.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace velk {

class ResultStore;

// One step of the guided QC flow: its position, its screen, the screen's title in the flow and the
// tests whose openness it checks.
struct GuidedStep {
    int id = 0;
    ScreenId screen = ScreenId::Operator;
    QString title;
    QList<qint64> ids;
};

// The fourteen steps, in their order.
const QList<GuidedStep>& guidedSteps();
int guidedStepCount();

// The ids of every catalogue test of `group`, in catalogue order.
QList<qint64> testIds(const QString& group);

// The step's tests without a result, in the step's order.
QList<qint64> openTests(const ResultStore& store, const GuidedStep& step);

// "Step 1 of 14: Operator and shop".
QString stepHeading(const GuidedStep& step);

// The line under the progress bar: "3 of 10 done. Open: ..." (orange) or "All 10 tests of this
// step have a result." (green); none for a step without tests.
struct StepStatusLine {
    QString text;
    bool allDone = false;
    // The orange line's parts: "3 of 10 done. Open: " and the open tests' names.
    QString lead;
    QStringList openNames;
};
std::optional<StepStatusLine> stepStatusLine(const ResultStore& store, const GuidedStep& step);

// The status line cut to the room it has, so that it keeps one height while verdicts come in:
// the whole line when `fits` accepts it, else as many names as fit followed by "and N more".
QString fittedStatusText(const StepStatusLine& line, const std::function<bool(const QString&)>& fits);

// The open-tests alert of a step.
QString openTestsTitle(qsizetype openCount);
QString openTestsMessage(const ResultStore& store, const QList<qint64>& open);

} // namespace velk
