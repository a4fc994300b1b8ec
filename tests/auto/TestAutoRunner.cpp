/*
 * Checks that an automatic run records every test id and progress sentence in a fixed order,
 * spends the expected virtual time and ends cleanly. Each test builds a RunHarness around the fake
 * platform, sets up its fakes, creates an AutoRunner (sometimes with replaced steps) and drives
 * runAll to the end, either through QCoro::waitFor or by advancing the fake clock by hand. The
 * helpers below give the expected sentences, the expected id order, and step sets whose storage,
 * memory or biometric checks record at once. The cases cover a whole run with and without
 * charging, operator-confirmed biometric results, a repeated run, a start refused while running,
 * and a run that outlives its owning pointer.
 */
#include "RunHarness.h"
#include "auto/AutoRunner.h"
#include "auto/DeviceChecks.h"
#include "support/TestMain.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>

using velk::AutoRunner;
using velk::BatteryState;
using velk::BluetoothState;
using velk::LocationAuthorizationStatus;
using velk::TestMethod;
using velk::TestStatus;

namespace {

// The last sentence of every whole run; the biometric test also expects it after the biometric
// sentence.
const QString done = QStringLiteral("Done. Now do the hands-on tests, then open the Report.");

// The ten sentences of a whole run, in order.
const QStringList allSentences{
    "Identity, RAM and storage read",
    "Display refresh rate and resolution read",
    "Battery and charging read",
    QString::fromUtf8("Storage write/read test (64 MB)\u2026"),
    QString::fromUtf8("RAM pattern test (256 MB)\u2026"),
    "Wi-Fi and cellular read",
    "Bluetooth read",
    "GPS read",
    "Biometric hardware read",
    done,
};

// The app's steps, but with the storage and memory tests replaced by instant ones, so that a test
// can step the run through virtual time by hand (the real ones work on another thread).
velk::AutoRunSteps withInstantStorageTests() {
    // Starting from the standard steps means only these two steps differ from the app's run.
    velk::AutoRunSteps steps = velk::AutoRunSteps::standard();
    // The replacements record ids 77 and 78, the same ids and places in the order that
    // recordedInOrder expects from the real checks.
    steps.storageSpeedCheck = [](const velk::RunContext& context) -> QCoro::Task<> {
        context.record(77, TestStatus::pass, "500 MB/s write, data verified", "");
        // The co_return makes the lambda a coroutine, so it can return QCoro::Task.
        co_return;
    };
    steps.memoryCheck = [](const velk::RunContext& context) -> QCoro::Task<> {
        context.record(78, TestStatus::pass, "256 MB", "");
        co_return;
    };
    return steps;
}

// The ids a whole run records, in order, on a phone without biometric hardware.
const QList<qint64> recordedInOrder{54, 51, 52, 64, 65, 23, 24, 67, 79, 25, 26, 27, 80, 77, 78, 42,
                                    62, 48, 46, 60, 61, 47, 59, 43, 63, 68, 57, 45, 44, 39, 40};

// A biometric step that records as the hardware check does on a Face ID phone, and counts its calls.
velk::AutoRunSteps withFaceIdStep(int& calls) {
    // Built on the instant storage steps, so a test can still step or wait through the run on one
    // thread.
    velk::AutoRunSteps steps = withInstantStorageTests();
    // calls is captured by reference, so the caller's int must outlive the run; every caller waits
    // for the run to end before the int goes out of scope.
    steps.biometricCheck = [&calls](const velk::RunContext& context) -> QCoro::Task<> {
        ++calls;
        context.record(40, TestStatus::pass, "Face ID ready", "");
        context.record(39, TestStatus::na, "", "this model has Face ID, not Touch ID");
        co_return;
    };
    return steps;
}

} // namespace

// Qt's test runner calls each private slot; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestAutoRunner : public QObject {
    Q_OBJECT

private slots:
    void wholeSequenceInOrder_data() {
        QTest::addColumn<bool>("charging");
        QTest::addColumn<qint64>("waitedMs");
        // Battery, network path, Bluetooth's first report, the location fix.
        QTest::newRow("not charging") << false << qint64(400 + 1200 + 250 + 2000);
        // Charging adds five 2000 ms charging samples: 400 + 10000 + 1200 + 250 + 2000 = 13850 ms,
        // against 3850 ms when unplugged.
        QTest::newRow("charging") << true << qint64(400 + 5 * 2000 + 1200 + 250 + 2000);
    }
    void wholeSequenceInOrder() {
        QFETCH(bool, charging);
        QFETCH(qint64, waitedMs);
        velk::test::RunHarness run;
        // The battery state decides test 80: pass when charging, inconclusive when unplugged, as
        // checked below.
        run.fake.battery.batteryState = charging ? BatteryState::charging : BatteryState::unplugged;
        run.fake.bluetooth.setReport(BluetoothState::poweredOn, 100);
        run.fake.location.status = LocationAuthorizationStatus::authorizedWhenInUse;
        // The 12.4 accuracy comes out in test 44's value as "fix ±12 m".
        run.fake.location.setFix(12.4, 1800);
        const auto runner = AutoRunner::create(run.fake.platform());
        // Counts runningChanged, which should fire once on start and once on finish.
        QSignalSpy runningChanges(runner.get(), &AutoRunner::runningChanged);

        // Records and sentences in one log, to see where each sentence falls.
        QStringList log;
        connect(&run.store, &velk::ResultStore::resultChanged, this,
                [&](qint64 id) { log << QString::number(id); });
        connect(runner.get(), &AutoRunner::linesChanged, this, [&] {
            // Guarded because the list is emptied when a run starts, so linesChanged can fire
            // while it is empty and last() would then have no element.
            if (!runner->lines().isEmpty())
                log << QStringLiteral("> ") + runner->lines().last();
        });

        // Nothing here advances the clock, so the run's waits must pass on their own; totalSleptMs
        // then sums them.
        QCoro::waitFor(runner->runAll(run.store));

        // Each sentence follows the records of its step, except the storage and memory sentences,
        // which come before ids 77 and 78 because they announce work still to be done.
        QStringList expected{"54",
                             "51",
                             "52",
                             "> " + allSentences[0],
                             "64",
                             "65",
                             "> " + allSentences[1],
                             "23",
                             "24",
                             "67",
                             "79",
                             "25",
                             "26",
                             "27",
                             "80",
                             "> " + allSentences[2],
                             "> " + allSentences[3],
                             "77",
                             "> " + allSentences[4],
                             "78",
                             "42",
                             "62",
                             "48",
                             "46",
                             "60",
                             "61",
                             "47",
                             "59",
                             "> " + allSentences[5],
                             "43",
                             "63",
                             "> " + allSentences[6],
                             "68",
                             "57",
                             "45",
                             "44",
                             "> " + allSentences[7],
                             "39",
                             "40",
                             "> " + allSentences[8],
                             "> " + allSentences[9]};
        QCOMPARE(log, expected);
        // 31 is the number of ids in recordedInOrder.
        QCOMPARE(run.store.results().size(), 31);
        QCOMPARE(run.store.result(43)->value, QStringLiteral("powered on"));
        QCOMPARE(run.store.result(44)->value, QString::fromUtf8("fix \u00b112 m"));
        QCOMPARE(runner->lines(), allSentences);
        QVERIFY(!runner->running());
        QCOMPARE(runningChanges.count(), 2);
        QVERIFY(run.allAutomated());
        QCOMPARE(run.store.result(80)->status, charging ? TestStatus::pass : TestStatus::inconclusive);
        // Only the waits listed in the data rows may use virtual time; any added sleep changes
        // this total.
        QCOMPARE(run.fake.clock.totalSleptMs(), waitedMs);
        // The store saved its state after every record.
        QCOMPARE(run.fake.settings.syncCount(), run.recordedIds.size());
    }

    void biometricResultsConfirmedByTheOperatorAreKept_data() {
        // An earlier result of test 39 / 40: "" none, "auto" automated, "operator" operator-confirmed.
        QTest::addColumn<QString>("earlier39");
        QTest::addColumn<QString>("earlier40");
        QTest::addColumn<bool>("kept");
        // kept is true whenever either id has an operator-confirmed result, whatever the other
        // holds.
        QTest::newRow("no earlier results") << ""
                                            << "" << false;
        QTest::newRow("39 automated is replaced") << "auto"
                                                  << "" << false;
        QTest::newRow("both automated are replaced") << "auto"
                                                     << "auto" << false;
        QTest::newRow("40 confirmed, 39 none") << ""
                                               << "operator" << true;
        QTest::newRow("39 confirmed, 40 automated") << "operator"
                                                    << "auto" << true;
        QTest::newRow("both confirmed") << "operator"
                                        << "operator" << true;
    }
    void biometricResultsConfirmedByTheOperatorAreKept() {
        QFETCH(QString, earlier39);
        QFETCH(QString, earlier40);
        QFETCH(bool, kept);
        velk::test::RunHarness run;
        // An empty kind leaves the id with no result at all; otherwise the result is a fail whose
        // observation is the kind word.
        const auto plant = [&](qint64 id, const QString& how) {
            if (!how.isEmpty())
                run.store.record(id, TestStatus::fail, "earlier", how,
                                 how == "operator" ? TestMethod::operatorConfirmed : TestMethod::automated);
        };
        plant(39, earlier39);
        plant(40, earlier40);
        // A copy taken before the run; results() is looked up by id below, so the kept case
        // compares whole results, timestamps included.
        const auto before = run.store.results();
        // Checked before the run, so the row's expectation and the store's own rule must agree.
        QCOMPARE(velk::biometricResultsProtected(run.store), kept);

        int calls = 0;
        const auto runner = AutoRunner::create(run.fake.platform(), withFaceIdStep(calls));
        QCoro::waitFor(runner->runAll(run.store));

        // When the results are protected the biometric step is skipped entirely, not run and then
        // overwritten.
        QCOMPARE(calls, kept ? 0 : 1);
        if (kept) {
            // An id that had no result must still have none, as in the row "40 confirmed, 39
            // none".
            QCOMPARE(run.store.result(39), before.contains(39) ? std::optional(before[39]) : std::nullopt);
            QCOMPARE(run.store.result(40), before.contains(40) ? std::optional(before[40]) : std::nullopt);
        } else {
            QCOMPARE(run.store.result(40)->value, QStringLiteral("Face ID ready"));
            QCOMPARE(run.store.result(39)->status, TestStatus::na);
            QCOMPARE(run.store.result(39)->method, TestMethod::automated);
        }
        // The sentence follows in both cases, then the run ends.
        QCOMPARE(runner->lines().mid(8), (QStringList{"Biometric hardware read", done}));
        QVERIFY(!runner->running());
    }

    void secondRunStartsWithAnEmptyList() {
        velk::test::RunHarness run;
        // With Bluetooth off in the first run, test 43 gets a hint observation; the second run
        // must overwrite it.
        run.fake.bluetooth.setReport(BluetoothState::poweredOff);
        const auto runner = AutoRunner::create(run.fake.platform(), withInstantStorageTests());
        QCoro::waitFor(runner->runAll(run.store));
        const qint64 firstStamp = run.store.result(54)->ts;
        QCOMPARE(run.store.result(43)->observation,
                 QStringLiteral("Bluetooth is off: turn it on and run again"));
        // Cleared so that recordedIds holds only the second run's records.
        run.recordedIds.clear();

        QList<qsizetype> sizesSeen;
        connect(runner.get(), &AutoRunner::linesChanged, this, [&] { sizesSeen << runner->lines().size(); });
        // Moving the clock 60 s ahead makes the second run's timestamp for 54 strictly larger than
        // the first.
        run.fake.clock.setNow(run.fake.clock.nowMs() + 60'000);
        run.fake.battery.batteryState = BatteryState::charging;  // plugged in between the runs
        run.fake.bluetooth.setReport(BluetoothState::poweredOn); // and Bluetooth turned on
        QCoro::waitFor(runner->runAll(run.store));

        // A first size of 0 shows that the old sentences are removed before any new one is added.
        QCOMPARE(sizesSeen.first(), 0);
        QCOMPARE(runner->lines(), allSentences);
        // Every test is recorded again, in the same order; earlier results do not make the run
        // skip a test.
        QCOMPARE(run.recordedIds, recordedInOrder);
        QVERIFY(run.store.result(54)->ts > firstStamp);
        QCOMPARE(run.store.result(26)->status, TestStatus::pass);
        QCOMPARE(run.store.result(43)->value, QStringLiteral("powered on"));
        QVERIFY(!runner->running());
    }

    void startingWhileRunningChangesNothing() {
        velk::test::RunHarness run;
        // With auto-advance off, the run stops at its first wait and stays running until the clock
        // is advanced.
        run.fake.clock.setAutoAdvance(false);
        const auto runner = AutoRunner::create(run.fake.platform(), withInstantStorageTests());
        QSignalSpy runningChanges(runner.get(), &AutoRunner::runningChanged);
        QSignalSpy lineChanges(runner.get(), &AutoRunner::linesChanged);

        auto first = runner->runAll(run.store);
        QVERIFY(runner->running());
        QVERIFY(!first.isReady()); // waiting for the battery readings
        const QStringList linesBefore = runner->lines();
        const qsizetype recordsBefore = run.recordedIds.size();
        const qsizetype lineChangesBefore = lineChanges.count();

        auto second = runner->runAll(run.store);
        // The refused start returns a task that is already finished and emits nothing.
        QVERIFY(second.isReady());
        QCOMPARE(runner->lines(), linesBefore);
        QCOMPARE(run.recordedIds.size(), recordsBefore);
        QCOMPARE(lineChanges.count(), lineChangesBefore);
        // Only the first run's start was signalled.
        QCOMPARE(runningChanges.count(), 1);

        // 30 s covers every remaining wait of the run.
        run.fake.clock.advance(30'000);
        QVERIFY(first.isReady());
        QCOMPARE(runner->lines(), allSentences);
        // Each test recorded once.
        QCOMPARE(run.recordedIds, recordedInOrder);
    }

    void runKeepsItsRunnerAliveWhenTheScreenLetsGo() {
        velk::test::RunHarness run;
        run.fake.clock.setAutoAdvance(false);
        run.fake.battery.batteryState = BatteryState::charging;
        auto owner = AutoRunner::create(run.fake.platform(), withInstantStorageTests());
        // A weak pointer watches the runner's lifetime without keeping it alive.
        const std::weak_ptr<AutoRunner> watched = owner;
        QString lastLine;
        QObject receiver;
        // The lambda holds a raw pointer rather than owner, so the connection does not keep the
        // runner alive.
        connect(owner.get(), &AutoRunner::linesChanged, &receiver,
                [&, runner = owner.get()] { lastLine = runner->lines().value(runner->lines().size() - 1); });

        // As the screen does: start the run, drop the task, then close.
        owner->runAll(run.store);
        // This drops the only owning pointer held here; the runner must now be kept alive by the
        // running task itself.
        owner.reset();
        QVERIFY(!watched.expired());
        // The five records made before the first wait are ids 54, 51, 52, 64 and 65.
        QCOMPARE(run.recordedIds.size(), 5);

        // 400 ms for the battery reading and 2000 ms for the first charging sample.
        run.fake.clock.advance(400 + 2000);
        QVERIFY(!watched.expired());
        // The rest of the charging samples, the network path, Bluetooth (no report: 3 s) and the
        // location permission (no answer: 6 s).
        run.fake.clock.advance(8000 + 1200 + 3000 + 6000);

        // The run went on to its end, recording everything, then let its runner go.
        QVERIFY(watched.expired());
        QCOMPARE(run.recordedIds, recordedInOrder);
        QCOMPARE(run.store.result(80)->status, TestStatus::pass);
        QCOMPARE(lastLine, done);
        // One settings sync per record, 31 in all.
        QCOMPARE(run.fake.settings.syncCount(), recordedInOrder.size());
    }
};

VELK_TEST_MAIN(TestAutoRunner)
#include "TestAutoRunner.moc"
