#pragma once

#include "results/ScreenId.h"

#include <QList>
#include <QString>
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
};
std::optional<StepStatusLine> stepStatusLine(const ResultStore& store, const GuidedStep& step);

// The open-tests alert of a step.
QString openTestsTitle(qsizetype openCount);
QString openTestsMessage(const ResultStore& store, const QList<qint64>& open);

} // namespace velk
