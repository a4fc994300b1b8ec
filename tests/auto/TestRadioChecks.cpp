/*
 * Checks the Bluetooth and location checks through RunHarness, whose fakes replay scripted reports
 * at set times on a fake clock. Each row sets the fake's script and runs one check coroutine to
 * completion. It then compares the recorded CheckRecords, the total time the check slept and, for
 * location, the ordered calls the fake saw. Two further tests run a check several times on one
 * harness. They show that each run makes and releases its own central or location manager and
 * decides only from what happens during that run.
 */
#include "CheckRecordText.h"
#include "RunHarness.h"
#include "auto/RadioChecks.h"
#include "support/TestMain.h"

#include <QCoro/QCoroTask>

using velk::BluetoothState;
using velk::CheckRecord;
using velk::FakeBluetooth;
using velk::FakeLocation;
using velk::LocationAuthorizationStatus;
using velk::TestStatus;

using BluetoothReports = QList<FakeBluetooth::Report>;
using Deliveries = QList<FakeLocation::Delivery>;
using OptionalAnswer = std::optional<FakeLocation::Answer>;
// Every custom column type needs a metatype so QFETCH and QTEST can carry it between the _data
// slot and the test.
Q_DECLARE_METATYPE(BluetoothReports)
Q_DECLARE_METATYPE(Deliveries)
Q_DECLARE_METATYPE(OptionalAnswer)
Q_DECLARE_METATYPE(LocationAuthorizationStatus)
Q_DECLARE_METATYPE(CheckRecord)

namespace {

const QString permissionNotGiven = QStringLiteral("location permission not given");
// Expected both when no fix arrives and when one arrives only after the 10 s wait.
const QString noFix = QStringLiteral("no fix in 10 s: go near a window or outside and run again");

// Builds the pair recorded for ids 43 and 63, in that order. Both share the status. Id 43 gets
// value and its own observation. Id 63 gets "BLE available" as its value only on a pass, and an
// empty value otherwise.
QList<CheckRecord> bluetoothVerdicts(TestStatus status, const QString& value, const QString& observation43,
                                     const QString& observation63) {
    return {{43, status, value, observation43},
            {63, status, status == TestStatus::pass ? QStringLiteral("BLE available") : QString(),
             observation63}};
}

// One delivery at ms milliseconds, carrying a list with a single fix whose accuracy is shown in
// metres.
Deliveries fixAfter(qint64 ms, double accuracy) {
    return {{ms, {velk::LocationFix{accuracy}}}};
}

// The expected pass for id 44, with the accuracy printed as a whole number: 12.4 becomes "12" and
// 7.6 becomes "8".
CheckRecord fixRecord(const QString& metres) {
    return {44, TestStatus::pass, QString::fromUtf8("fix \u00b1") + metres + " m", "live location fix"};
}

} // namespace

class TestRadioChecks : public QObject {
    Q_OBJECT

private slots:
    // The check sleeps in 250 ms steps and stops after the first step in which any state has been
    // reported, or at 3000 ms. A report at 100 ms costs 250 ms; one at 1100 ms costs 1250 ms, the
    // end of the fifth step. The state seen at that point is final.
    void bluetoothState_data() {
        QTest::addColumn<BluetoothReports>("reports");
        QTest::addColumn<QList<CheckRecord>>("verdicts");
        QTest::addColumn<qint64>("sleptMs");
        const auto unknown =
            bluetoothVerdicts(TestStatus::inconclusive, "", "Bluetooth permission not given or state unknown",
                              "Bluetooth state unknown");
        QTest::newRow("on, reported during the first sleep")
            << BluetoothReports{{100, BluetoothState::poweredOn}}
            << bluetoothVerdicts(TestStatus::pass, "powered on", "Bluetooth radio works", "") << qint64(250);
        QTest::newRow("off") << BluetoothReports{{0, BluetoothState::poweredOff}}
                             << bluetoothVerdicts(TestStatus::inconclusive, "",
                                                  "Bluetooth is off: turn it on and run again",
                                                  "Bluetooth is off")
                             << qint64(250);
        QTest::newRow("no hardware") << BluetoothReports{{0, BluetoothState::unsupported}}
                                     << bluetoothVerdicts(TestStatus::fail, "",
                                                          "Bluetooth hardware not available",
                                                          "BLE not available")
                                     << qint64(250);
        QTest::newRow("refused in the privacy settings")
            << BluetoothReports{{100, BluetoothState::unauthorized}} << unknown << qint64(250);
        // Resetting ends the wait like any other state. The poweredOn at 400 ms is never read, and
        // the verdict is the unknown one.
        QTest::newRow("resetting is read as it stands")
            << BluetoothReports{{100, BluetoothState::resetting}, {400, BluetoothState::poweredOn}} << unknown
            << qint64(250);
        QTest::newRow("reported during the fifth sleep")
            << BluetoothReports{{1100, BluetoothState::poweredOn}}
            << bluetoothVerdicts(TestStatus::pass, "powered on", "Bluetooth radio works", "") << qint64(1250);
        QTest::newRow("no report within 3 s") << BluetoothReports{} << unknown << qint64(3000);
        // A report at 3100 ms falls after the 3000 ms limit and counts as no report.
        QTest::newRow("reported too late")
            << BluetoothReports{{3100, BluetoothState::poweredOn}} << unknown << qint64(3000);
    }
    // Beyond the verdicts, the central is made once, without the power alert, and none is alive
    // when the check returns.
    void bluetoothState() {
        QFETCH(BluetoothReports, reports);
        velk::test::RunHarness run;
        run.fake.bluetooth.reports = reports;

        QCoro::waitFor(velk::runBluetoothCheck(run.context));

        QTEST(run.recorded(), "verdicts");
        QTEST(run.fake.clock.totalSleptMs(), "sleptMs");
        QVERIFY(run.allAutomated());
        QCOMPARE(run.fake.bluetooth.centralsMade, 1);
        QCOMPARE(run.fake.bluetooth.lastOptions->showPowerAlert, false);
        QCOMPARE(run.fake.bluetooth.centralsAlive(), 0); // released after the verdict
        QVERIFY(run.lines.isEmpty());                    // the run adds "Bluetooth read" itself
    }

    // The three runs share one harness, so anything kept between them would show. The first run's
    // late unsupported report at 3500 ms must not reach the second run. The second run's report at
    // 300 ms takes two 250 ms steps, giving 250 + 500 in total. The third run sees nothing and
    // falls back to the unknown verdict.
    void eachBluetoothRunReadsItsOwnCentral() {
        velk::test::RunHarness run;
        // Off, and a late report that the first central would send after its release.
        run.fake.bluetooth.reports = {{0, BluetoothState::poweredOff}, {3500, BluetoothState::unsupported}};
        QCoro::waitFor(velk::runBluetoothCheck(run.context));
        QCOMPARE(run.store.result(43)->status, TestStatus::inconclusive);

        // The operator turns Bluetooth on and runs again.
        run.fake.bluetooth.setReport(BluetoothState::poweredOn, 300);
        QCoro::waitFor(velk::runBluetoothCheck(run.context));
        QCOMPARE(run.store.result(43)->value, QStringLiteral("powered on"));
        QCOMPARE(run.store.result(63)->status, TestStatus::pass);
        QCOMPARE(run.fake.clock.totalSleptMs(), 250 + 500);

        // Nothing reported: the second run's powered-on state does not carry over to a third.
        run.fake.bluetooth.reports.clear();
        QCoro::waitFor(velk::runBluetoothCheck(run.context));
        QCOMPARE(run.store.result(43)->observation,
                 QStringLiteral("Bluetooth permission not given or state unknown"));
        // Three centrals made and none alive means each run built its own and released it.
        QCOMPARE(run.fake.bluetooth.centralsMade, 3);
        QCOMPARE(run.fake.bluetooth.centralsAlive(), 0);
    }

    // Denied and restricted give no wait and no updates. An undetermined status sends a request
    // first, checked in 500 ms steps up to 6000 ms: an answer at 700 ms costs 1000 ms. Fix times
    // count from the start of updates, checked in 500 ms steps up to 10 s. That is why a fix at
    // 1800 ms after a 1500 ms permission wait costs 2000 ms more. Best accuracy is set before any
    // request or start.
    void location_data() {
        QTest::addColumn<LocationAuthorizationStatus>("status");
        QTest::addColumn<OptionalAnswer>("answer");
        QTest::addColumn<Deliveries>("deliveries");
        QTest::addColumn<CheckRecord>("verdict");
        QTest::addColumn<qint64>("sleptMs");
        QTest::addColumn<QStringList>("events");
        const CheckRecord notGiven{44, TestStatus::inconclusive, "", permissionNotGiven};
        const QStringList withoutUpdates{"made", "accuracy best", "released"};
        const QStringList withUpdates{"made", "accuracy best", "start", "stop", "released"};
        const QStringList askedOnly{"made", "accuracy best", "request", "released"};
        const QStringList askedThenUpdates{"made", "accuracy best", "request", "start", "stop", "released"};
        using Status = LocationAuthorizationStatus;

        QTest::newRow("refused") << Status::denied << OptionalAnswer() << fixAfter(0, 5) << notGiven
                                 << qint64(0) << withoutUpdates;
        QTest::newRow("restricted") << Status::restricted << OptionalAnswer() << fixAfter(0, 5) << notGiven
                                    << qint64(0) << withoutUpdates;
        QTest::newRow("dialog left unanswered") << Status::notDetermined << OptionalAnswer() << fixAfter(0, 5)
                                                << notGiven << qint64(6000) << askedOnly;
        QTest::newRow("refused in the dialog")
            << Status::notDetermined << OptionalAnswer(FakeLocation::Answer{700, Status::denied})
            << fixAfter(0, 5) << notGiven << qint64(1000) << askedOnly;
        QTest::newRow("allowed in the dialog after 1.2 s, fix after 1.8 s")
            << Status::notDetermined
            << OptionalAnswer(FakeLocation::Answer{1200, Status::authorizedWhenInUse}) << fixAfter(1800, 12.4)
            << fixRecord("12") << qint64(1500 + 2000) << askedThenUpdates;
        QTest::newRow("permitted, fix of 12.4 m after 1.8 s")
            << Status::authorizedWhenInUse << OptionalAnswer() << fixAfter(1800, 12.4) << fixRecord("12")
            << qint64(2000) << withUpdates;
        QTest::newRow("always permitted, a tie rounds to even")
            << Status::authorizedAlways << OptionalAnswer() << fixAfter(0, 4.5) << fixRecord("4")
            << qint64(500) << withUpdates;
        // Only the last fix of the latest delivered list counts: 7.6 gives "8", and 30 is ignored.
        QTest::newRow("the last of a delivered list")
            << Status::authorizedWhenInUse << OptionalAnswer()
            << Deliveries{{200, {velk::LocationFix{30}, velk::LocationFix{7.6}}}} << fixRecord("8")
            << qint64(500) << withUpdates;
        // The empty list at 400 ms replaces the fix of 20 before the 500 ms check. The check then
        // waits on until the fix of 9 is seen at 3000 ms.
        QTest::newRow("an empty list takes the fix away")
            << Status::authorizedWhenInUse << OptionalAnswer()
            << Deliveries{{300, {velk::LocationFix{20}}}, {400, {}}, {2600, {velk::LocationFix{9}}}}
            << fixRecord("9") << qint64(3000) << withUpdates;
        QTest::newRow("no fix in 10 s")
            << Status::authorizedWhenInUse << OptionalAnswer() << Deliveries{}
            << CheckRecord{44, TestStatus::inconclusive, "", noFix} << qint64(10'000) << withUpdates;
        // A fix at 10200 ms lies past the 10 s wait, so the check records no fix and sleeps
        // exactly 10000 ms.
        QTest::newRow("a fix after the wait")
            << Status::authorizedWhenInUse << OptionalAnswer() << fixAfter(10'200, 3)
            << CheckRecord{44, TestStatus::inconclusive, "", noFix} << qint64(10'000) << withUpdates;
    }
    void location() {
        QFETCH(LocationAuthorizationStatus, status);
        QFETCH(OptionalAnswer, answer);
        QFETCH(Deliveries, deliveries);
        QFETCH(CheckRecord, verdict);
        velk::test::RunHarness run;
        run.fake.location.status = status;
        run.fake.location.requestAnswer = answer;
        run.fake.location.deliveries = deliveries;

        QCoro::waitFor(velk::runLocationCheck(run.context));

        // Exactly one record is expected, id 44, so permission and fix problems share that single
        // result.
        QCOMPARE(run.recorded(), QList{verdict});
        QTEST(run.fake.clock.totalSleptMs(), "sleptMs");
        QTEST(run.fake.location.events, "events");
        QVERIFY(run.allAutomated());
        QVERIFY(run.lines.isEmpty()); // the run adds "GPS read" itself
    }

    // The first run answers the permission request at 200 ms and gets a fix at 1800 ms. Clearing
    // the deliveries makes the second run wait the full 10 s, which shows the earlier fix is not
    // reused.
    void aSecondLocationRunWaitsForAFixOfItsOwn() {
        velk::test::RunHarness run;
        run.fake.location.requestAnswer =
            FakeLocation::Answer{200, LocationAuthorizationStatus::authorizedWhenInUse};
        run.fake.location.setFix(12.4, 1800);
        QCoro::waitFor(velk::runLocationCheck(run.context));
        QCOMPARE(run.recorded().last(), fixRecord("12"));
        // The events are cleared so the next comparison holds only the second run's calls.
        run.fake.location.events.clear();
        const qint64 firstRunSlept = run.fake.clock.totalSleptMs();

        // The phone finds no position the second time.
        run.fake.location.deliveries.clear();
        QCoro::waitFor(velk::runLocationCheck(run.context));

        QCOMPARE(run.recorded().last(), (CheckRecord{44, TestStatus::inconclusive, "", noFix}));
        // The permission is kept: no request, no wait for it.
        QCOMPARE(run.fake.location.events,
                 (QStringList{"made", "accuracy best", "start", "stop", "released"}));
        // The difference isolates the second run's sleeping from the first run's permission and
        // fix waits.
        QCOMPARE(run.fake.clock.totalSleptMs() - firstRunSlept, 10'000);
    }
};

VELK_TEST_MAIN(TestRadioChecks)
#include "TestRadioChecks.moc"
