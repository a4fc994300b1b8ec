#pragma once

#include "results/Catalogue.h"
#include "results/TestStatus.h"
#include "ui/SystemColor.h"

#include <QList>
#include <QString>

namespace velk {

class ResultStore;

// What the report screen works out from the store, over the catalogue in catalogue order.

// The line that says at a glance whether the phone is done and sound.
struct ReportSummary {
    QString text;
    SystemColor color;

    friend bool operator==(const ReportSummary&, const ReportSummary&) = default;
};

// One of the five verdict counts under the summary.
struct CountChip {
    QString label;
    int count = 0;
    SystemColor color;

    friend bool operator==(const CountChip&, const CountChip&) = default;
};

// A list of tests that need the operator; the screen shows it only when it holds tests.
struct TestSection {
    QString header;
    QList<QTest> tests;

    bool isShown() const { return !tests.isEmpty(); }
};

// The catalogue tests with the given status.
int statusCount(const ResultStore& store, TestStatus status);
// The catalogue tests without a result.
QList<QTest> notDoneTests(const ResultStore& store);

// Failures first ("ATTENTION: ..." in red), then everything done ("ALL TESTS DONE: no failures" in
// green), else how many are still open ("INCOMPLETE: ..." in orange).
ReportSummary reportSummary(const ResultStore& store);
// PASS, FAIL, CHECK (inconclusive and blocked), N/A (not applicable and unsupported), TODO.
QList<CountChip> countChips(const ResultStore& store);

// "Operator: " and the name or "not set", "   Shop: " and the shop or "-".
QString operatorLine(const ResultStore& store);
// Whether the phone condition form was saved, with the display panel answer.
QString conditionLine(const ResultStore& store);

// The tests not done yet, the failed ones and the inconclusive or blocked ones.
TestSection openTestsSection(const ResultStore& store);
TestSection failedTestsSection(const ResultStore& store);
TestSection checkTestsSection(const ResultStore& store);

} // namespace velk
