#include "GuidedSteps.h"

#include "results/Catalogue.h"
#include "results/ResultStore.h"

#include <optional>

namespace velk {

namespace {

QList<qint64> without(QList<qint64> ids, std::initializer_list<qint64> left) {
    for (qint64 id : left)
        ids.removeAll(id);
    return ids;
}

QString openNames(const ResultStore& store, const QList<qint64>& open) {
    QStringList names;
    for (qint64 id : open)
        names.append(store.testName(id));
    return names.join(QStringLiteral(", "));
}

} // namespace

QList<qint64> testIds(const QString& group) {
    QList<qint64> ids;
    for (const QTest& test : testsInGroup(group))
        ids.append(test.id);
    return ids;
}

const QList<GuidedStep>& guidedSteps() {
    static const QList<GuidedStep> steps{
        {0, QStringLiteral("Operator and shop"), {}},
        {1, QStringLiteral("IMEI (type or scan)"), {55}},
        {2, QStringLiteral("Automatic tests"), {}},
        {3, QStringLiteral("Display and touch"), without(testIds(QStringLiteral("Display")), {64, 65})},
        {4, QStringLiteral("Camera"), testIds(QStringLiteral("Camera"))},
        {5, QStringLiteral("Audio, mic and vibration"), testIds(QStringLiteral("Audio"))},
        {6, QStringLiteral("Sensors and rotation"), testIds(QStringLiteral("Sensors"))},
        {7, QStringLiteral("Face ID / Touch ID"), testIds(QStringLiteral("Biometrics"))},
        {8, QStringLiteral("Connectivity, calls and SMS"), {49, 50, 72}},
        {9, QStringLiteral("Battery, charging and buttons"), {24, 26, 28, 30, 31, 32, 66, 67, 73, 79, 80}},
        {10, QStringLiteral("Storage and identity"), {}},
        {11, QStringLiteral("Phone condition and parts"), {58, 81}},
        {12, QStringLiteral("Cosmetic and security checks"), {74, 75, 82}},
        {13, QStringLiteral("Report and submit"), {}},
    };
    return steps;
}

int guidedStepCount() {
    return int(guidedSteps().size());
}

QList<qint64> openTests(const ResultStore& store, const GuidedStep& step) {
    QList<qint64> open;
    for (qint64 id : step.ids) {
        if (!store.status(id))
            open.append(id);
    }
    return open;
}

QString stepHeading(const GuidedStep& step) {
    return QStringLiteral("Step %1 of %2: %3").arg(step.id + 1).arg(guidedStepCount()).arg(step.title);
}

std::optional<StepStatusLine> stepStatusLine(const ResultStore& store, const GuidedStep& step) {
    if (step.ids.isEmpty())
        return std::nullopt;
    const QList<qint64> open = openTests(store, step);
    const QString total = QString::number(step.ids.size());
    if (open.isEmpty())
        return StepStatusLine{
            QStringLiteral("All ") + total + QStringLiteral(" tests of this step have a result."), true};
    const QString done = QString::number(step.ids.size() - open.size());
    return StepStatusLine{done + QStringLiteral(" of ") + total + QStringLiteral(" done. Open: ") +
                              openNames(store, open),
                          false};
}

QString openTestsTitle(qsizetype openCount) {
    return QString::number(openCount) + QStringLiteral(" test(s) of this step are still open");
}

QString openTestsMessage(const ResultStore& store, const QList<qint64>& open) {
    return QStringLiteral("Open: ") + openNames(store, open) +
           QStringLiteral(
               ".\n\nOpen tests stay empty in the report and the phone cannot be graded until they are "
               "done or marked N/A.");
}

} // namespace velk
