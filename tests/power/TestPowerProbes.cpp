/*
 * Drives ChargeProbe and WirelessProbe against a fake battery, a fake thermal source and a virtual
 * clock. play loads a Script into the fake battery and schedules each Change on the clock, so
 * state and level move at set virtual times while a probe sleeps through its countdowns. After a
 * run started with run(store) has stopped and the clock holds no sleepers, checkResult compares
 * the automated results the charge probe wrote under ids 26, 66 and 80, and the total virtual
 * sleep shows how long the phases lasted. Other tests step the clock by hand to read the countdown
 * texts and to check that a second run adds no sleeper; the last two check thermalName and the
 * per-app probes.
 */
#include "platform/Battery.h"
#include "power/ChargeProbe.h"
#include "power/WirelessProbe.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QObject>
#include <QStringList>

using velk::BatteryState;
using velk::TestMethod;
using velk::TestStatus;
using velk::ThermalState;

namespace {

// A change of the battery or the thermal state at a virtual time after the run's start.
struct Change {
    // Virtual milliseconds after the run starts; the rows use half-second offsets such as 20'500,
    // so a change falls between the probe's one-second steps.
    qint64 atMs;
    BatteryState state;
    float level;                                                 // negative: leave it
    std::optional<ThermalState> thermal = ThermalState::nominal; // none: no temperature reported
    bool levelLost = false;                                      // the platform stops reporting the level
};

struct Script {
    BatteryState state;
    float level;
    QList<Change> changes;
};

// One result as checkResult compares it; an empty value or observation must be empty in the store
// too.
struct Expected {
    TestStatus status;
    QString value;
    QString observation;
};

void play(velk::TestEnvironment& t, const Script& script, QObject* context) {
    // The starting state and level are set directly, before the run, so the probe's first reading
    // sees them.
    t.fake.battery.batteryState = script.state;
    t.fake.battery.batteryLevel = script.level;
    for (const Change& change : script.changes)
        t.fake.clock.schedule(change.atMs, context, [&t, change] {
            t.fake.battery.batteryState = change.state;
            // A negative level leaves the current one in place, unless levelLost is set, which
            // writes -1.0.
            if (change.level >= 0 || change.levelLost)
                t.fake.battery.batteryLevel = change.levelLost ? -1.0f : change.level;
            // Thermal is rewritten on every change, so a later change with the default returns it
            // to nominal; the one-serious-tick row relies on this.
            t.fake.system.thermal = change.thermal;
        });
}

void checkResult(velk::ResultStore& store, qint64 id, const Expected& expected) {
    // The id is looked up once, and a missing result fails with the id as the message instead of
    // comparing default values.
    const auto it = store.results().constFind(id);
    QVERIFY2(it != store.results().constEnd(), qPrintable(QString::number(id)));
    QCOMPARE(it->status, expected.status);
    QCOMPARE(it->value, expected.value);
    QCOMPARE(it->observation, expected.observation);
    // Every charge-probe result is expected to be automated.
    QCOMPARE(it->method, TestMethod::automated);
}

} // namespace

Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Expected)

class TestPowerProbes : public QObject {
    Q_OBJECT

private slots:
    void chargeVerdicts_data();
    void chargeVerdicts();
    void chargeCountdownAndSecondStart();
    void thermalNames();
    void wirelessSequence_data();
    void wirelessSequence();
    void wirelessSecondStart();
    void probesAreOnePerApp();
};

void TestPowerProbes::chargeVerdicts_data() {
    QTest::addColumn<Script>("script");
    QTest::addColumn<qint64>("sleptMs");
    QTest::addColumn<Expected>("r26");
    QTest::addColumn<Expected>("r66");
    QTest::addColumn<Expected>("r80");
    QTest::addColumn<QString>("finalStatus");

    const QString pass = QStringLiteral("PASS: charging is stable.");
    const QString fail = QStringLiteral("FAIL: see the lines below.");
    // Shared expectations: stable45 is result 26 after a clean 45 s of sampling, cool is result 80
    // with no drop, fall or heat, and full is result 66 whenever the battery counts as full.
    const Expected stable45{TestStatus::pass, QStringLiteral("charging stable for 45 s"), {}};
    const Expected cool{TestStatus::pass, QStringLiteral("45 samples, thermal nominal"), {}};
    const Expected full{TestStatus::inconclusive, QStringLiteral("battery full"),
                        QStringLiteral("cannot measure speed on a full battery: use a phone below 90%")};
    const QString noRise = QStringLiteral("level did not rise in 45 s (1% steps): retry longer");
    const QString bad = QStringLiteral("power dropped, level fell or the phone ran hot");
    // When charging never starts, results 66 and 80 have no value, only the not-charging note.
    const Expected notCharging{TestStatus::inconclusive, {}, QStringLiteral("not charging")};

    // The level rises from 50% to 51% at 20.5 s, inside the 45 s of sampling: 1% over 45 s is 1.33
    // %/min, shown as 1.3.
    QTest::newRow("rise during sampling")
        << Script{BatteryState::charging, 0.50f, {{20'500, BatteryState::charging, 0.51f}}} << qint64(45'000)
        << stable45
        << Expected{TestStatus::pass, QStringLiteral("1.3 %/min"), QStringLiteral("level rose 50% to 51%")}
        << cool << pass;
    // A full state at the start, like a 98% level in the next row, gives battery full for result
    // 66 after the same 45 s of sampling.
    QTest::newRow("full at start") << Script{BatteryState::full, 1.0f, {}} << qint64(45'000) << stable45
                                   << full << cool << pass;
    QTest::newRow("98 % and charging")
        << Script{BatteryState::charging, 0.98f, {}} << qint64(45'000) << stable45 << full << cool << pass;
    // With no rise, 45 s of sampling plus the 75 s wait for 1% makes 120 s slept, and the rate
    // over that time is 0.0 %/min.
    QTest::newRow("never rising") << Script{BatteryState::charging, 0.50f, {}} << qint64(120'000)
                                  << Expected{TestStatus::pass,
                                              QStringLiteral("charging stable for 120 s"),
                                              {}}
                                  << Expected{TestStatus::inconclusive, QStringLiteral("0.0 %/min"), noRise}
                                  << cool << pass;
    // A rise at 54.5 s is caught at the 55 s tick, ten seconds into the wait: 1% over 55 s is
    // 1.09, shown as 1.1 %/min.
    QTest::newRow("rise at the 10th waiting tick")
        << Script{BatteryState::charging, 0.50f, {{54'500, BatteryState::charging, 0.51f}}} << qint64(55'000)
        << Expected{TestStatus::pass, QStringLiteral("charging stable for 55 s"), {}}
        << Expected{TestStatus::pass, QStringLiteral("1.1 %/min"), QStringLiteral("level rose 50% to 51%")}
        << cool << pass;
    // A rise at 74.5 s is caught at 75 s: 1% × 60 / 75 gives 0.8 %/min.
    QTest::newRow("rise after 30 waiting ticks")
        << Script{BatteryState::charging, 0.50f, {{74'500, BatteryState::charging, 0.51f}}} << qint64(75'000)
        << Expected{TestStatus::pass, QStringLiteral("charging stable for 75 s"), {}}
        << Expected{TestStatus::pass, QStringLiteral("0.8 %/min"), QStringLiteral("level rose 50% to 51%")}
        << cool << pass;
    // Unplugged from 10.5 s to 13.5 s spans the ticks at 11, 12 and 13 s, counted as 3 dropouts;
    // the rise still gives a rate, but results 26 and 80 fail.
    QTest::newRow("three-second dropout")
        << Script{BatteryState::charging,
                  0.50f,
                  {{10'500, BatteryState::unplugged, -1},
                   {13'500, BatteryState::charging, -1},
                   {30'500, BatteryState::charging, 0.51f}}}
        << qint64(45'000)
        << Expected{TestStatus::fail, QStringLiteral("3 dropouts in 45 s"),
                    QStringLiteral("charging cut in and out: port or cable fault")}
        << Expected{TestStatus::pass, QStringLiteral("1.3 %/min"), QStringLiteral("level rose 50% to 51%")}
        << Expected{TestStatus::fail, QStringLiteral("45 samples, thermal nominal"), bad} << fail;
    // A fall to 49% gives a negative rate, -1% × 60 / 120 = -0.5 %/min, still reported with the
    // no-rise note, and it fails result 80.
    QTest::newRow("falling level")
        << Script{BatteryState::charging, 0.50f, {{10'500, BatteryState::charging, 0.49f}}} << qint64(120'000)
        << Expected{TestStatus::pass, QStringLiteral("charging stable for 120 s"), {}}
        << Expected{TestStatus::inconclusive, QStringLiteral("-0.5 %/min"), noRise}
        << Expected{TestStatus::fail, QStringLiteral("45 samples, thermal nominal"), bad} << fail;
    // Serious heat for the single tick between 20.5 and 21.5 s of sampling is enough to fail
    // result 80 and is named in its value.
    QTest::newRow("one serious sampling tick")
        << Script{BatteryState::charging,
                  0.50f,
                  {{20'500, BatteryState::charging, 0.51f, ThermalState::serious},
                   {21'500, BatteryState::charging, 0.51f}}}
        << qint64(45'000) << stable45
        << Expected{TestStatus::pass, QStringLiteral("1.3 %/min"), QStringLiteral("level rose 50% to 51%")}
        << Expected{TestStatus::fail, QStringLiteral("45 samples, thermal serious"), bad} << fail;
    // Critical heat at 50.5 s falls in the wait after sampling and is not counted, so result 80
    // stays cool.
    QTest::newRow("serious only while waiting")
        << Script{BatteryState::charging,
                  0.50f,
                  {{50'500, BatteryState::charging, 0.50f, ThermalState::critical}}}
        << qint64(120'000) << Expected{TestStatus::pass, QStringLiteral("charging stable for 120 s"), {}}
        << Expected{TestStatus::inconclusive, QStringLiteral("0.0 %/min"), noRise} << cool << pass;
    // Never charging: the 60 s plug-in countdown runs out and result 26 fails.
    QTest::newRow("never plugged") << Script{BatteryState::unplugged, 0.50f, {}} << qint64(60'000)
                                   << Expected{TestStatus::fail, QStringLiteral("no charging in 60 s"),
                                               QStringLiteral(
                                                   "cable, charger or the charging port may be faulty")}
                                   << notCharging << notCharging
                                   << QStringLiteral("FAIL: the phone never started charging.");
    // An unknown state ends the run at once, with no sleep.
    QTest::newRow("no battery state")
        << Script{BatteryState::unknown, -1.0f, {}} << qint64(0)
        << Expected{TestStatus::inconclusive, QStringLiteral("no battery state"),
                    QStringLiteral("the platform reports no battery state")}
        << notCharging << notCharging << QStringLiteral("The platform reports no battery state.");
    // A level the platform does not report is no level that held: nothing to wait for, nothing passed.
    const QString noLevel = QStringLiteral("the platform reports no battery level");
    // Both level-based results turn inconclusive with the no-level note, result 80 even with its
    // samples taken, and the final status names the missing level.
    const Expected levelUnknown{TestStatus::inconclusive, {}, noLevel};
    const Expected stabilityUnknown{TestStatus::inconclusive, QStringLiteral("45 samples, thermal nominal"),
                                    noLevel};
    const QString noLevelStatus = QStringLiteral("The platform reports no battery level.");
    QTest::newRow("level not reported") << Script{BatteryState::charging, -1.0f, {}} << qint64(45'000)
                                        << stable45 << levelUnknown << stabilityUnknown << noLevelStatus;
    // Losing the level in the middle of sampling still lets the 45 s finish, with the same
    // no-level outcome.
    QTest::newRow("level lost during sampling")
        << Script{BatteryState::charging,
                  0.50f,
                  {{20'500, BatteryState::charging, -1, ThermalState::nominal, true}}}
        << qint64(45'000) << stable45 << levelUnknown << stabilityUnknown << noLevelStatus;
    // Losing it at 50.5 s, during the wait, ends the run at the 51 s tick, with result 26 already
    // passed.
    QTest::newRow("level lost while waiting for a rise")
        << Script{BatteryState::charging,
                  0.50f,
                  {{50'500, BatteryState::charging, -1, ThermalState::nominal, true}}}
        << qint64(51'000) << Expected{TestStatus::pass, QStringLiteral("charging stable for 51 s"), {}}
        << levelUnknown << stabilityUnknown << noLevelStatus;
    // What was measured still fails the stability: a dropout needs no level.
    QTest::newRow("level not reported, power dropped")
        << Script{BatteryState::charging,
                  -1.0f,
                  {{10'500, BatteryState::unplugged, -1}, {11'500, BatteryState::charging, -1}}}
        << qint64(45'000)
        << Expected{TestStatus::fail, QStringLiteral("1 dropouts in 45 s"),
                    QStringLiteral("charging cut in and out: port or cable fault")}
        << levelUnknown << Expected{TestStatus::fail, QStringLiteral("45 samples, thermal nominal"), bad}
        << fail;
    // No temperature at any tick: heat cannot be ruled out, so the stability is not passed.
    const Expected rose{TestStatus::pass, QStringLiteral("1.3 %/min"),
                        QStringLiteral("level rose 50% to 51%")};
    // The first change at 0.5 s removes the temperature before any sample is taken, so result 80's
    // value leaves out the thermal word.
    QTest::newRow("no temperature reported")
        << Script{BatteryState::charging,
                  0.50f,
                  {{500, BatteryState::charging, -1, std::nullopt},
                   {20'500, BatteryState::charging, 0.51f, std::nullopt}}}
        << qint64(45'000) << stable45 << rose
        << Expected{TestStatus::inconclusive, QStringLiteral("45 samples"),
                    QStringLiteral("the platform reports no temperature")}
        << QStringLiteral("The platform reports no temperature.");
    // A dropout still fails result 80 when no temperature is known, and the value is the plain 45
    // samples.
    QTest::newRow("no temperature reported, power dropped")
        << Script{BatteryState::charging,
                  0.50f,
                  {{500, BatteryState::charging, -1, std::nullopt},
                   {10'500, BatteryState::unplugged, -1, std::nullopt},
                   {11'500, BatteryState::charging, -1, std::nullopt},
                   {20'500, BatteryState::charging, 0.51f, std::nullopt}}}
        << qint64(45'000)
        << Expected{TestStatus::fail, QStringLiteral("1 dropouts in 45 s"),
                    QStringLiteral("charging cut in and out: port or cable fault")}
        << rose << Expected{TestStatus::fail, QStringLiteral("45 samples"), bad} << fail;
}

void TestPowerProbes::chargeVerdicts() {
    QFETCH(Script, script);
    QFETCH(qint64, sleptMs);
    QFETCH(Expected, r26);
    QFETCH(Expected, r66);
    QFETCH(Expected, r80);
    QFETCH(QString, finalStatus);

    velk::TestEnvironment t;
    velk::ChargeProbe probe(t.fake.battery, t.fake.system, t.fake.clock);
    // The changes are scheduled with the probe as context before the run starts, so they fire as
    // the probe's sleeps move the virtual clock.
    play(t, script, &probe);
    QStringList statuses;
    // Every status text is collected so that the waiting text shown only in the middle of a run
    // can be looked for afterwards.
    connect(&probe, &velk::ChargeProbe::statusChanged, &probe, [&] { statuses << probe.status(); });

    auto task = probe.run(t.store);
    QVERIFY(velk::test::waitUntil([&] { return !probe.running(); }));
    // The probe is expected to leave battery monitoring switched on.
    QVERIFY(t.fake.battery.monitoring);
    QCOMPARE(t.fake.clock.totalSleptMs(), sleptMs);
    QVERIFY(velk::test::waitUntil([&] { return t.fake.clock.waitingCount() == 0; }));
    checkResult(t.store, 26, r26);
    checkResult(t.store, 66, r66);
    checkResult(t.store, 80, r80);
    QCOMPARE(probe.status(), finalStatus);
    // A waiting phase always calls the charging stable, dropouts or not.
    if (sleptMs > 45'000 && script.state != BatteryState::unplugged)
        QVERIFY(statuses.contains(QStringLiteral(
            "Charging is stable. Waiting for the battery to gain 1% to measure the speed… 75 s")));
}

void TestPowerProbes::chargeCountdownAndSecondStart() {
    velk::TestEnvironment t;
    // With auto-advance off, virtual time moves only through advance, so each countdown text can
    // be read.
    t.fake.clock.setAutoAdvance(false);
    velk::ChargeProbe probe(t.fake.battery, t.fake.system, t.fake.clock);
    t.fake.battery.batteryLevel = 0.5f;

    auto first = probe.run(t.store);
    QVERIFY(probe.running());
    // The first phase is a 60 s plug-in countdown with one sleeper on the clock.
    QCOMPARE(probe.status(), QStringLiteral("Plug the charger cable in now… (60 s)"));
    QCOMPARE(t.fake.clock.waitingCount(), 1);

    // A second run while the first is active adds no sleeper and leaves the status unchanged.
    auto second = probe.run(t.store);
    QCOMPARE(t.fake.clock.waitingCount(), 1);
    QCOMPARE(probe.status(), QStringLiteral("Plug the charger cable in now… (60 s)"));

    t.fake.clock.advance(59'000);
    // At 59 s the countdown shows 1 s; charging seen at the 60 s tick moves the probe to 45 s of
    // sampling.
    QCOMPARE(probe.status(), QStringLiteral("Plug the charger cable in now… (1 s)"));
    t.fake.battery.batteryState = BatteryState::charging;
    t.fake.clock.advance(1'000);
    QCOMPARE(probe.status(), QStringLiteral("Charging detected. Sampling… 45 s"));
    t.fake.clock.advance(44'000);
    QCOMPARE(probe.status(), QStringLiteral("Charging detected. Sampling… 1 s"));
    // Full at the last sampling tick still ends the run, with stability passed and battery full as
    // the speed result.
    t.fake.battery.batteryState = BatteryState::full;
    t.fake.clock.advance(1'000);
    QVERIFY(!probe.running());
    QCOMPARE(t.store.results().value(26).value, QStringLiteral("charging stable for 45 s"));
    QCOMPARE(t.store.results().value(66).value, QStringLiteral("battery full"));
}

void TestPowerProbes::thermalNames() {
    // Values 0 to 3 map in order, and a higher value such as 7 is also critical.
    QCOMPARE(velk::thermalName(0), QStringLiteral("nominal"));
    QCOMPARE(velk::thermalName(1), QStringLiteral("fair"));
    QCOMPARE(velk::thermalName(2), QStringLiteral("serious"));
    QCOMPARE(velk::thermalName(3), QStringLiteral("critical"));
    QCOMPARE(velk::thermalName(7), QStringLiteral("critical"));
}

void TestPowerProbes::wirelessSequence_data() {
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("firstStatus");
    QTest::addColumn<QString>("finalStatus");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<qint64>("sleptMs");

    const QString unplug = QStringLiteral("Unplug the cable now… (60 s)");
    const QString pad = QStringLiteral("Put the phone on the wireless charger now… (60 s)");
    const QString found = QStringLiteral("Charging started with no cable ✓ (iOS cannot tell wireless from "
                                         "wired, so you confirm no cable was plugged in).");
    const QString notFound = QStringLiteral(
        "No charging detected in 60 s: pad off, misaligned, or wireless charging coil faulty.");

    // Already unplugged skips the unplug step and starts the pad countdown; charging at 0.5 s is
    // seen at the first tick, after 1 s slept.
    QTest::newRow("unplugged at start, pad at once")
        << Script{BatteryState::unplugged, 0.5f, {{500, BatteryState::charging, -1}}} << pad << found << true
        << qint64(1'000);
    // Unplugged at 59.5 s is caught at the 60 s tick, then full at 70.5 s counts as charging on
    // the pad at 71 s, so the two countdowns add up to 71 s.
    QTest::newRow("cable out within 60 s, pad reports full")
        << Script{BatteryState::charging,
                  0.5f,
                  {{59'500, BatteryState::unplugged, -1}, {70'500, BatteryState::full, -1}}}
        << unplug << found << true << qint64(71'000);
    // A cable left in for the whole 60 s stops the run without marking 28.
    QTest::newRow("cable never out") << Script{BatteryState::charging, 0.5f, {}} << unplug
                                     << QStringLiteral(
                                            "The phone is still on a charger: remove every cable and retry.")
                                     << false << qint64(60'000);
    // Unplugging at 60.5 s is too late, because the first countdown already ended at 60 s.
    QTest::newRow("cable out after 60 s")
        << Script{BatteryState::charging, 0.5f, {{60'500, BatteryState::unplugged, -1}}} << unplug
        << QStringLiteral("The phone is still on a charger: remove every cable and retry.") << false
        << qint64(60'000);
    // A pad that never starts charging still marks 28 after its full 60 s.
    QTest::newRow("pad never found") << Script{BatteryState::unplugged, 0.5f, {}} << pad << notFound << true
                                     << qint64(60'000);
    // Without a battery state nothing can be watched: no wait, and 28 opens for N/A.
    const QString noState = QStringLiteral("The platform reports no battery state.");
    QTest::newRow("no battery state")
        << Script{BatteryState::unknown, -1.0f, {}} << noState << noState << true << qint64(0);
}

void TestPowerProbes::wirelessSequence() {
    QFETCH(Script, script);
    QFETCH(QString, firstStatus);
    QFETCH(QString, finalStatus);
    QFETCH(bool, marked);
    QFETCH(qint64, sleptMs);

    velk::TestEnvironment t;
    velk::WirelessProbe probe(t.fake.battery, t.fake.clock);
    play(t, script, &probe);
    QStringList statuses;
    connect(&probe, &velk::WirelessProbe::statusChanged, &probe, [&] { statuses << probe.status(); });

    auto task = probe.run(t.store);
    QVERIFY(velk::test::waitUntil([&] { return !probe.running(); }));
    QVERIFY(velk::test::waitUntil([&] { return t.fake.clock.waitingCount() == 0; }));
    QCOMPARE(statuses.value(0), firstStatus);
    QCOMPARE(probe.status(), finalStatus);
    // The wireless probe only marks 28 as run and never writes a result.
    QCOMPARE(t.store.ran().contains(28), marked);
    QVERIFY(t.store.results().isEmpty());
    QCOMPARE(t.fake.clock.totalSleptMs(), sleptMs);
}

void TestPowerProbes::wirelessSecondStart() {
    velk::TestEnvironment t;
    t.fake.clock.setAutoAdvance(false);
    velk::WirelessProbe probe(t.fake.battery, t.fake.clock);
    auto first = probe.run(t.store);
    // Two runs back to back leave a single sleeper, and the one 60 s countdown ends the run and
    // marks 28.
    auto second = probe.run(t.store);
    QCOMPARE(t.fake.clock.waitingCount(), 1);
    t.fake.clock.advance(60'000);
    QVERIFY(!probe.running());
    QVERIFY(t.store.ran().contains(28));
}

void TestPowerProbes::probesAreOnePerApp() {
    velk::TestEnvironment t;
    // forApp returns the same object for the same environment, and a probe that has not run
    // reports Not run yet.
    QCOMPARE(&velk::ChargeProbe::forApp(t.env), &velk::ChargeProbe::forApp(t.env));
    QCOMPARE(&velk::WirelessProbe::forApp(t.env), &velk::WirelessProbe::forApp(t.env));
    QCOMPARE(velk::ChargeProbe::forApp(t.env).status(), QStringLiteral("Not run yet."));
}

VELK_TEST_MAIN(TestPowerProbes)
#include "TestPowerProbes.moc"
