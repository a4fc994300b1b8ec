/*
 * Drives the battery-and-ports screen through its public accessors against a TestEnvironment whose
 * fake clock and fake battery each test sets up itself. Each test builds its own environment and
 * view, acts through buttons and fields, and checks both the visible labels and what landed in
 * t.store, keyed by test id. The charging test shows that a run's progress is kept outside the
 * view, because a second view built on the same environment picks it up. The wireless tests poll
 * with waitUntil because their runs end without the test stepping a clock.
 */
#include "components/InspectionCard.h"
#include "components/TestCard.h"
#include "platform/Battery.h"
#include "power/BatteryHealthCard.h"
#include "power/ChargeProbe.h"
#include "power/PowerTestView.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"

#include <QObject>
#include <QPointer>
#include <memory>

using velk::BatteryState;
using velk::TestMethod;
using velk::TestStatus;

class TestPowerTestView : public QObject {
    Q_OBJECT

private slots:
    void sectionsAndCards();
    void healthFormRecords();
    void chargingRunOutlivesItsScreen();
    void wirelessCardRecordsTheStatus();
    void theWirelessStatusIsShownOnce();
};

void TestPowerTestView::sectionsAndCards() {
    velk::TestEnvironment t;
    velk::PowerTestView view(t.env);
    QCOMPARE(view.title(), QStringLiteral("Battery & ports"));

    // Headers are collected in section order, so the comparison below also fixes the order of the
    // five sections.
    QStringList headers;
    for (velk::ListSection* section : view.findChild<velk::InsetGroupedList*>()->sections())
        headers << section->header();
    QCOMPARE(headers,
             (QStringList{QStringLiteral("Battery health (iOS keeps it from apps: read it on the phone, or "
                                         "the PC reads it over USB)"),
                          QStringLiteral("Charging (26, 66, 80): plug a charger cable in and press Start"),
                          QStringLiteral("Wireless charging (28)"), QStringLiteral("Buttons"),
                          QStringLiteral("Port")}));

    QList<qint64> cards;
    for (velk::TestCard* card : view.findChildren<velk::TestCard*>())
        cards << card->test().id;
    // findChildren gives no order the test can rely on, so ids are sorted before comparing; 32 and
    // 73 show up both here and among the inspection cards below.
    std::sort(cards.begin(), cards.end());
    QCOMPARE(cards, (QList<qint64>{28, 30, 31, 32, 73}));
    QList<qint64> inspections;
    for (velk::InspectionCard* card : view.findChildren<velk::InspectionCard*>())
        inspections << card->test().id;
    std::sort(inspections.begin(), inspections.end());
    QCOMPARE(inspections, (QList<qint64>{32, 73}));
    QCOMPARE(view.findChildren<velk::ResultLine*>().size(), 6);

    QCOMPARE(view.chargeButton()->text(), QStringLiteral("Start charging test (about 1 minute)"));
    QCOMPARE(view.chargeStatus()->text(), QStringLiteral("Not run yet."));
    QCOMPARE(view.wirelessButton()->text(), QStringLiteral("Start wireless test"));
    QCOMPARE(view.wirelessStatus()->text(), QStringLiteral("Not run yet."));
}

void TestPowerTestView::healthFormRecords() {
    velk::TestEnvironment t;
    velk::PowerTestView view(t.env);
    velk::BatteryHealthCard* card = view.healthCard();
    // The message label stays hidden until a save is attempted.
    QVERIFY(card->messageLabel()->isHidden());

    // A percent sign makes the capacity invalid: the save is refused with a message and nothing
    // reaches the store.
    card->capacityField()->setText(QStringLiteral("85%"));
    card->saveButton()->click();
    QCOMPARE(card->messageLabel()->text(),
             QStringLiteral("Type the Maximum Capacity as a number from 1 to 100."));
    QVERIFY(t.store.results().isEmpty());

    // With a bare number the save goes through and writes three results: the capacity under 79
    // with the percent sign added back, the switch under 24 and the cycle count under 67 with its
    // unit.
    card->capacityField()->setText(QStringLiteral("85"));
    card->cyclesField()->setText(QStringLiteral("412"));
    card->serviceSwitch()->click();
    card->saveButton()->click();
    QCOMPARE(card->messageLabel()->text(), QStringLiteral("Saved."));
    QCOMPARE(t.store.results().value(79).value, QStringLiteral("85%"));
    QCOMPARE(t.store.results().value(24).value, QStringLiteral("service message shown"));
    QCOMPARE(t.store.results().value(67).value, QStringLiteral("412 cycles"));
}

void TestPowerTestView::chargingRunOutlivesItsScreen() {
    velk::TestEnvironment t;
    // With auto-advance off, time moves only through advance(), so the countdown can be read at
    // exact points.
    t.fake.clock.setAutoAdvance(false);
    t.fake.battery.batteryState = BatteryState::charging;
    t.fake.battery.batteryLevel = 0.5f;

    // Held in a unique_ptr so that the first view can be destroyed in the middle of a run.
    auto view = std::make_unique<velk::PowerTestView>(t.env);
    view->chargeButton()->click();
    QCOMPARE(view->chargeButton()->text(), QStringLiteral("Running…"));
    QVERIFY(!view->chargeButton()->isEnabled());
    QCOMPARE(view->chargeStatus()->text(), QStringLiteral("Charging detected. Sampling… 45 s"));
    // The button is disabled while running, so this click schedules nothing and the clock still
    // has a single waiter.
    view->chargeButton()->click(); // disabled: nothing starts
    QCOMPARE(t.fake.clock.waitingCount(), 1);

    // After 10 s of the 45 s window the screen is destroyed; a new view on the same environment
    // shows 35 s left and a disabled button, so the run and its countdown live outside the view.
    t.fake.clock.advance(10'000);
    view.reset();
    velk::PowerTestView again(t.env);
    QCOMPARE(again.chargeStatus()->text(), QStringLiteral("Charging detected. Sampling… 35 s"));
    QVERIFY(!again.chargeButton()->isEnabled());

    // The level rises two points over the 45 s window, 2 × 60 / 45 ≈ 2.67, reported as 2.7 %/min;
    // the run passes and puts the idle button text back.
    t.fake.battery.batteryLevel = 0.52f;
    t.fake.clock.advance(35'000);
    QCOMPARE(t.store.results().value(66).value, QStringLiteral("2.7 %/min"));
    QCOMPARE(t.store.results().value(26).status, TestStatus::pass);
    QCOMPARE(again.chargeStatus()->text(), QStringLiteral("PASS: charging is stable."));
    QCOMPARE(again.chargeButton()->text(), QStringLiteral("Start charging test (about 1 minute)"));
    QVERIFY(again.chargeButton()->isEnabled());
}

void TestPowerTestView::wirelessCardRecordsTheStatus() {
    velk::TestEnvironment t;
    velk::PowerTestView view(t.env);
    // The verdict buttons stay hidden until a wireless run has been recorded.
    QVERIFY(!view.wirelessCard()->verdictButton(TestStatus::pass)->isVisibleTo(&view));
    view.wirelessButton()->click();
    // waitUntil polls until the store lists 28 as run, since the wireless run ends without the
    // test advancing the clock.
    QVERIFY(velk::test::waitUntil([&] { return t.store.ran().contains(28); }));
    QCOMPARE(view.wirelessButton()->text(), QStringLiteral("Start wireless test"));
    // Pressing fail stores the status line's text as the value and marks the method as
    // operator-confirmed.
    view.wirelessCard()->verdictButton(TestStatus::fail)->click();
    const velk::TestResult result = t.store.results().value(28);
    QCOMPARE(result.status, TestStatus::fail);
    QCOMPARE(result.value,
             QStringLiteral(
                 "No charging detected in 60 s: pad off, misaligned, or wireless charging coil faulty."));
    QCOMPARE(result.method, TestMethod::operatorConfirmed);
}

// Once recorded, the card's stored line says what the status line said: one of them shows.
void TestPowerTestView::theWirelessStatusIsShownOnce() {
    velk::TestEnvironment t;
    t.fake.battery.batteryState = BatteryState::unknown;
    velk::PowerTestView view(t.env);
    view.show();
    const QString noState = QStringLiteral("The platform reports no battery state.");
    // Counts the labels inside the wireless card that are visible and carry the no-state message,
    // so a duplicate shows up as a count of two.
    const auto shown = [&] {
        int count = 0;
        for (const QLabel* label : view.wirelessCard()->findChildren<QLabel*>())
            count += label->isVisibleTo(&view) && label->text().contains(noState) ? 1 : 0;
        return count;
    };
    view.wirelessButton()->click();
    QVERIFY(velk::test::waitUntil([&] { return t.store.ran().contains(28); }));
    QCOMPARE(shown(), 1);
    // Recording n/a copies the message into the stored line, and the status line gives way, so the
    // count stays at one.
    view.wirelessCard()->verdictButton(TestStatus::na)->click();
    QCOMPARE(t.store.results().value(28).value, noState);
    QCOMPARE(shown(), 1);
    // A run again shows its own status while the old verdict stays stored.
    t.fake.battery.batteryState = BatteryState::charging;
    // A second run makes the status line visible again next to the stored verdict.
    view.wirelessButton()->click();
    QVERIFY(view.wirelessStatus()->isVisibleTo(&view));
    // The state is changed and the test then waits for the button to be enabled again, so the run
    // has ended before the view is destroyed.
    t.fake.battery.batteryState = BatteryState::unplugged;
    QVERIFY(velk::test::waitUntil([&] { return view.wirelessButton()->isEnabled(); }));
}

VELK_TEST_MAIN(TestPowerTestView)
#include "TestPowerTestView.moc"
