/*
 * Works out the home checklist's texts and attention list by walking the catalogue and asking the
 * store for each test's status.
 */
#include "Checklist.h"

#include "results/ResultStore.h"

namespace velk {

QString progressLine(const ResultStore& store) {
    return QString::number(store.doneCount()) + QStringLiteral(" of ") + QString::number(catalogue().size()) +
           QStringLiteral(" tests recorded");
}

QList<QTest> needsAttention(const ResultStore& store) {
    QList<QTest> tests;
    for (const QTest& test : catalogue()) {
        // A test with no status counts as needing attention, as do fail, inconclusive and blocked;
        // pass and any other status leave it out.
        const std::optional<TestStatus> status = store.status(test.id);
        if (!status || *status == TestStatus::fail || *status == TestStatus::inconclusive ||
            *status == TestStatus::blocked)
            tests.append(test);
    }
    return tests;
}

bool showsNeedsAttention(const ResultStore& store) {
    return store.doneCount() >= 1 && !needsAttention(store).isEmpty();
}

QString needsAttentionHeader(qsizetype count) {
    return QStringLiteral("Needs attention (") + QString::number(count) +
           QStringLiteral("): open, CHECK or failed. Tap to test");
}

QString GroupProgress::text() const {
    return QString::number(done) + QLatin1Char('/') + QString::number(total);
}

// Every test of the group adds to total, and only those with some status add to done, so 2
// recorded of 5 reads "2/5".
GroupProgress groupProgress(const ResultStore& store, const QString& group) {
    GroupProgress progress;
    for (const QTest& test : testsInGroup(group)) {
        ++progress.total;
        if (store.status(test.id))
            ++progress.done;
    }
    return progress;
}

} // namespace velk
