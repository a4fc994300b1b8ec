#pragma once

#include "auto/CheckRecord.h"
#include "auto/RunContext.h"
#include "results/ResultStore.h"
#include "support/FakePlatform.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace velk::test {

// A store on the fake platform, a run context that collects the progress sentences, and the order
// in which the store received its results.
struct RunHarness {
    FakePlatform fake;
    ResultStore store{fake.platform()};
    QStringList lines;
    QList<qint64> recordedIds;
    RunContext context{store, fake.platform(), [this](const QString& line) { lines.append(line); }};

    RunHarness() {
        QObject::connect(&store, &ResultStore::resultChanged, [this](qint64 id) { recordedIds.append(id); });
    }

    // What the store holds of each recorded test, in the order recorded.
    QList<CheckRecord> recorded() const {
        QList<CheckRecord> checks;
        for (const qint64 id : recordedIds) {
            const TestResult result = store.result(id).value_or(TestResult{});
            checks.append({id, result.status, result.value, result.observation});
        }
        return checks;
    }

    bool allAutomated() const {
        for (const TestResult& result : store.results()) {
            if (result.method != TestMethod::automated)
                return false;
        }
        return true;
    }
};

} // namespace velk::test
