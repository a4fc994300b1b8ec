/*
 * Works out the report screen's figures from the store by walking the catalogue in order and
 * asking the store for each test's status. A test with no status counts as not done. The summary
 * looks at failures first and then at whether any test is still open. The chips and the three
 * attention sections use the same status counts, so their numbers agree with the summary.
 */
#include "ReportSummary.h"

#include "results/ResultStore.h"

#include <algorithm>
#include <initializer_list>

namespace velk {

namespace {

// Each call walks the whole catalogue, so countChips walks it seven times: six status counts and
// one notDoneTests.
QList<QTest> testsWithStatus(const ResultStore& store, std::initializer_list<TestStatus> statuses) {
    QList<QTest> tests;
    for (const QTest& test : catalogue()) {
        const std::optional<TestStatus> status = store.status(test.id);
        // A test with no status never matches, whatever statuses are asked for, and an empty list
        // of statuses matches nothing.
        if (status && std::find(statuses.begin(), statuses.end(), *status) != statuses.end())
            tests.append(test);
    }
    return tests;
}

QString count(qsizetype n) {
    return QString::number(n);
}

} // namespace

int statusCount(const ResultStore& store, TestStatus status) {
    return int(testsWithStatus(store, {status}).size());
}

QList<QTest> notDoneTests(const ResultStore& store) {
    QList<QTest> tests;
    for (const QTest& test : catalogue()) {
        if (!store.status(test.id))
            tests.append(test);
    }
    return tests;
}

ReportSummary reportSummary(const ResultStore& store) {
    // For example, 2 failures and 5 open tests give "ATTENTION: 2 test(s) failed" in red, and the
    // open tests are not mentioned.
    if (const int failed = statusCount(store, TestStatus::fail); failed > 0)
        return {QStringLiteral("ATTENTION: ") + count(failed) + QStringLiteral(" test(s) failed"),
                SystemColor::red};
    const qsizetype open = notDoneTests(store).size();
    // With no failures and nothing open the phone counts as done, even when some tests are CHECK
    // or N/A.
    if (open == 0)
        return {QStringLiteral("ALL TESTS DONE: no failures"), SystemColor::green};
    return {QStringLiteral("INCOMPLETE: ") + count(open) + QStringLiteral(" test(s) not done yet"),
            SystemColor::orange};
}

QList<CountChip> countChips(const ResultStore& store) {
    return {
        {QStringLiteral("PASS"), statusCount(store, TestStatus::pass), SystemColor::green},
        {QStringLiteral("FAIL"), statusCount(store, TestStatus::fail), SystemColor::red},
        {QStringLiteral("CHECK"),
         statusCount(store, TestStatus::inconclusive) + statusCount(store, TestStatus::blocked),
         SystemColor::blue},
        {QStringLiteral("N/A"),
         statusCount(store, TestStatus::na) + statusCount(store, TestStatus::unsupported),
         SystemColor::orange},
        {QStringLiteral("TODO"), int(notDoneTests(store).size()), SystemColor::gray},
    };
}

QString operatorLine(const ResultStore& store) {
    // An empty name or shop is replaced by a placeholder, so neither part of the line is ever
    // blank.
    const QString name = store.operatorName().isEmpty() ? QStringLiteral("not set") : store.operatorName();
    const QString shop = store.shopId().isEmpty() ? QStringLiteral("-") : store.shopId();
    return QStringLiteral("Operator: ") + name + QStringLiteral("   Shop: ") + shop;
}

QString conditionLine(const ResultStore& store) {
    // The display answer appears only once the condition form has been saved.
    if (store.conditionDone())
        return QStringLiteral("Phone condition saved (display: ") + store.lcd() + QLatin1Char(')');
    return QStringLiteral("Phone condition: NOT filled in yet");
}

TestSection openTestsSection(const ResultStore& store) {
    QList<QTest> tests = notDoneTests(store);
    // The count in the header is the size of the list itself, so it always matches the rows shown.
    return {QStringLiteral("Open tests (") + count(tests.size()) + QStringLiteral("): not done or skipped"),
            std::move(tests)};
}

TestSection failedTestsSection(const ResultStore& store) {
    QList<QTest> tests = testsWithStatus(store, {TestStatus::fail});
    return {QStringLiteral("Failed tests (") + count(tests.size()) +
                QStringLiteral("): tap one to test it again"),
            std::move(tests)};
}

TestSection checkTestsSection(const ResultStore& store) {
    QList<QTest> tests = testsWithStatus(store, {TestStatus::inconclusive, TestStatus::blocked});
    return {QStringLiteral("CHECK (") + count(tests.size()) + QStringLiteral("): tap one to finish it"),
            std::move(tests)};
}

} // namespace velk
