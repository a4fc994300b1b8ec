/*
 * Defines the fixed table of guided steps and the text the guided view shows for them. The table
 * is built once, on the first call: each step's screen is paired with its tests, taken from a
 * catalogue group (some minus a few ids) or listed directly, and its title comes from the screen
 * registry. A test is open while the store has no status for it; the open list feeds the step
 * status line, its fitting to the room the view measures, and the alert that Next shows.
 */
#include "GuidedSteps.h"

#include "ScreenRegistry.h"
#include "results/Catalogue.h"
#include "results/ResultStore.h"

#include <optional>

namespace velk {

namespace {

// `ids` is taken by value and every occurrence of each listed id is removed from that copy.
QList<qint64> without(QList<qint64> ids, std::initializer_list<qint64> left) {
    for (qint64 id : left)
        ids.removeAll(id);
    return ids;
}

QStringList openNameList(const ResultStore& store, const QList<qint64>& open) {
    QStringList names;
    for (qint64 id : open)
        names.append(store.testName(id));
    return names;
}

QString openNames(const ResultStore& store, const QList<qint64>& open) {
    return openNameList(store, open).join(QStringLiteral(", "));
}

} // namespace

QList<qint64> testIds(const QString& group) {
    QList<qint64> ids;
    for (const QTest& test : testsInGroup(group))
        ids.append(test.id);
    return ids;
}

const QList<GuidedStep>& guidedSteps() {
    // A function-local static: the catalogue groups and the registry titles are read once, on the
    // first call, and the same list is returned afterwards.
    static const QList<GuidedStep> steps = [] {
        // Each step's screen and the tests the step checks; the titles come from the registry.
        const QList<std::pair<ScreenId, QList<qint64>>> order{
            {ScreenId::Operator, {}},
            {ScreenId::Imei, {55}},
            {ScreenId::AutoTests, {}},
            {ScreenId::Display, without(testIds(QStringLiteral("Display")), {64, 65})},
            {ScreenId::Camera, testIds(QStringLiteral("Camera"))},
            {ScreenId::Audio, testIds(QStringLiteral("Audio"))},
            {ScreenId::Sensors, testIds(QStringLiteral("Sensors"))},
            {ScreenId::Biometrics, testIds(QStringLiteral("Biometrics"))},
            {ScreenId::Connectivity, {49, 50, 72}},
            {ScreenId::Power, {24, 26, 28, 30, 31, 32, 66, 67, 73, 79, 80}},
            {ScreenId::StorageIdentity, {}},
            {ScreenId::Condition, {58, 81}},
            {ScreenId::CosmeticSecurity, {74, 75, 82}},
            {ScreenId::Report, {}},
        };
        QList<GuidedStep> list;
        for (const auto& [screen, ids] : order)
            list.append({int(list.size()), screen, screenEntry(screen).title, ids});
        return list;
    }();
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
    // The position counts from one: the step with id 0 reads "Step 1 of 14: " and its title.
    return QStringLiteral("Step %1 of %2: %3").arg(step.id + 1).arg(guidedStepCount()).arg(step.title);
}

std::optional<StepStatusLine> stepStatusLine(const ResultStore& store, const GuidedStep& step) {
    // Steps such as Operator, AutoTests and Report list no tests and get no status line.
    if (step.ids.isEmpty())
        return std::nullopt;
    const QList<qint64> open = openTests(store, step);
    const QString total = QString::number(step.ids.size());
    if (open.isEmpty())
        return StepStatusLine{QStringLiteral("All ") + total +
                                  QStringLiteral(" tests of this step have a result."),
                              true,
                              {},
                              {}};
    // Done is the total minus the open tests: with 10 tests and 3 open, the lead reads "7 of 10
    // done. Open: ".
    const QString done = QString::number(step.ids.size() - open.size());
    const QString lead = done + QStringLiteral(" of ") + total + QStringLiteral(" done. Open: ");
    const QStringList names = openNameList(store, open);
    return StepStatusLine{lead + names.join(QStringLiteral(", ")), false, lead, names};
}

QString fittedStatusText(const StepStatusLine& line, const std::function<bool(const QString&)>& fits) {
    // A green line is returned without being measured.
    if (line.allDone || fits(line.text))
        return line.text;
    // The most names that fit with the count of the others; at least the count.
    for (qsizetype shown = line.openNames.size() - 1; shown > 0; --shown) {
        const QString text = line.lead + line.openNames.mid(0, shown).join(QStringLiteral(", ")) +
                             QStringLiteral(" and ") + QString::number(line.openNames.size() - shown) +
                             QStringLiteral(" more");
        if (fits(text))
            return text;
    }
    // When even one name does not fit, the count alone is returned without being measured, for
    // example "7 of 10 done. Open: 3 tests".
    return line.lead + QString::number(line.openNames.size()) + QStringLiteral(" tests");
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
