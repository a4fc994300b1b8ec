/*
 * Exercises ButtonWatcher and the PowerTestView that hosts it against a fake session whose volume,
 * lock signals, boot-time clock and source presence the tests set directly. A watcher is built on
 * the session and reacts only between start, which takes the result store, and stop. Volume moves
 * set its up and down flags, and a lock or a long enough absence from the app sets powerSeen. The
 * tests check the store's ran set (30 once the power button is seen, 31 once both volume
 * directions are) together with the view's labels, absent-part lines and verdict buttons.
 */
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "power/ButtonWatcher.h"
#include "power/PowerTestView.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QObject>
#include <QShowEvent>
#include <QSpontaneKeyEvent>

using velk::SensorPresence;
using velk::TestStatus;

namespace {

// What the window system sends when it minimises a window and restores it.
void sendSpontaneous(QWidget& widget, QEvent&& event) {
    // Setting the spontaneous flag makes the widget take the event as coming from the window
    // system; notify then delivers it at once instead of queueing it.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(&widget, &event);
}

} // namespace

class TestButtonWatcher : public QObject {
    Q_OBJECT

private slots:
    void volumeDirections_data();
    void volumeDirections();
    void lockMarksPowerButton();
    void absenceThreshold_data();
    void absenceThreshold();
    void stopAndStartAgain();
    void firstVolumeReadingIsNoPress_data();
    void firstVolumeReadingIsNoPress();
    void cardsRecordWhatWasSeen();
    void minimisingKeepsTheAbsence();
    void missingSourceShowsTheNotPresentLine_data();
    void missingSourceShowsTheNotPresentLine();
    void returnToTheAppCountsWithoutALock();
};

void TestButtonWatcher::volumeDirections_data() {
    QTest::addColumn<float>("start");
    QTest::addColumn<QList<float>>("changes");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");

    // A direction counts when a reading moves that way from the previous one: down then up sets
    // both flags although the level ends where it began.
    QTest::newRow("up then down") << 0.5f << QList<float>{0.6f, 0.5f} << true << true;
    QTest::newRow("down then up") << 0.5f << QList<float>{0.4f, 0.5f} << true << true;
    QTest::newRow("two ups") << 0.5f << QList<float>{0.6f, 0.7f} << true << false;
    // At 1.0, setting 1.0 again is no move, so neither flag is set.
    QTest::newRow("up at the top changes nothing") << 1.0f << QList<float>{1.0f} << false << false;
    // At 0, the first change to 0 is no move; only the step to 0.1 counts, as up.
    QTest::newRow("down at zero, then up") << 0.0f << QList<float>{0.0f, 0.1f} << true << false;
}

void TestButtonWatcher::volumeDirections() {
    QFETCH(float, start);
    QFETCH(QList<float>, changes);
    QFETCH(bool, up);
    QFETCH(bool, down);

    velk::TestEnvironment t;
    // The level is placed on the session before the watcher exists so that start reads it as the
    // baseline and not as a press.
    t.fake.session.volume = start;
    velk::ButtonWatcher watcher(t.fake.session);
    watcher.start(t.store);
    QCOMPARE(watcher.volume(), start);
    for (float v : changes)
        t.fake.session.setVolume(v);
    QCOMPARE(watcher.volUp(), up);
    QCOMPARE(watcher.volDown(), down);
    QCOMPARE(watcher.volume(), changes.last());
    // Id 31 is marked run only when both flags are set, and the watcher writes no result itself,
    // only ran marks.
    QCOMPARE(t.store.ran().contains(31), up && down);
    QVERIFY(t.store.results().isEmpty());
}

void TestButtonWatcher::lockMarksPowerButton() {
    velk::TestEnvironment t;
    velk::ButtonWatcher watcher(t.fake.session);
    watcher.start(t.store);
    // A lock signal alone sets powerSeen and marks id 30.
    emit t.fake.session.protectedDataWillBecomeUnavailable();
    QVERIFY(watcher.powerSeen());
    QVERIFY(t.store.ran().contains(30));
}

void TestButtonWatcher::absenceThreshold_data() {
    QTest::addColumn<qint64>("awayMs");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("seen");
    // The absence must exceed 1500 ms: exactly 1500 does not count and 1501 does.
    QTest::newRow("1.5 s") << qint64(1500) << true << false;
    QTest::newRow("1.501 s") << qint64(1501) << true << true;
    QTest::newRow("2 s") << qint64(2000) << true << true;
    // A return while protected data is still unavailable does not count, whatever the time away.
    QTest::newRow("2 s, still locked") << qint64(2000) << false << false;
}

void TestButtonWatcher::absenceThreshold() {
    QFETCH(qint64, awayMs);
    QFETCH(bool, available);
    QFETCH(bool, seen);

    velk::TestEnvironment t;
    velk::ButtonWatcher watcher(t.fake.session);
    watcher.start(t.store);
    emit t.fake.session.willResignActive();
    // bootMs is the clock the watcher measures the absence with, so advancing it between the two
    // signals sets the time away.
    t.fake.session.bootMs += awayMs;
    t.fake.session.protectedDataAvailable = available;
    emit t.fake.session.didBecomeActive();
    QCOMPARE(watcher.powerSeen(), seen);
    QCOMPARE(t.store.ran().contains(30), seen);

    // The noted time is dropped either way: a second return without leaving counts for nothing.
    velk::ButtonWatcher fresh(t.fake.session);
    fresh.start(t.store);
    emit t.fake.session.willResignActive();
    // The first return comes after only 1000 ms; the 5000 ms added later would make 6000 ms if the
    // leaving time were kept, yet powerSeen must stay false.
    t.fake.session.bootMs += 1000;
    t.fake.session.protectedDataAvailable = true;
    emit t.fake.session.didBecomeActive();
    t.fake.session.bootMs += 5000;
    emit t.fake.session.didBecomeActive();
    QVERIFY(!fresh.powerSeen());
}

void TestButtonWatcher::stopAndStartAgain() {
    velk::TestEnvironment t;
    velk::ButtonWatcher watcher(t.fake.session);
    watcher.start(t.store);
    t.fake.session.setVolume(0.6f);
    // After stop, session changes are ignored: the flags and the last volume stay as they were.
    watcher.stop();
    t.fake.session.setVolume(0.2f); // not observed
    QVERIFY(!watcher.volDown());
    QCOMPARE(watcher.volume(), 0.6f);
    emit t.fake.session.protectedDataWillBecomeUnavailable();
    QVERIFY(!watcher.powerSeen());

    // Restarting reads the current level, 0.2, as a new baseline without replaying the drop from
    // 0.6, and volUp from the first run is kept.
    watcher.start(t.store);
    QVERIFY(watcher.volUp());
    QCOMPARE(watcher.volume(), 0.2f);
    t.fake.session.setVolume(0.3f); // above the volume read afresh, not the last one seen
    QVERIFY(!watcher.volDown());
    t.fake.session.setVolume(0.1f);
    QVERIFY(watcher.volDown());
    // Up from the first run and down from the second together mark id 31, so the flags survive a
    // stop and a start.
    QVERIFY(t.store.ran().contains(31));
}

void TestButtonWatcher::firstVolumeReadingIsNoPress_data() {
    QTest::addColumn<bool>("lostBetween");
    QTest::newRow("first reading after the start") << false;
    QTest::newRow("volume lost and read again") << true;
}

void TestButtonWatcher::firstVolumeReadingIsNoPress() {
    QFETCH(bool, lostBetween);
    velk::TestEnvironment t;
    // With presence unknown the watcher has no level to take as a baseline when it starts.
    t.fake.session.volumePresence = SensorPresence::unknown;
    t.fake.session.volume = 0;
    velk::ButtonWatcher watcher(t.fake.session);
    watcher.start(t.store); // before the sound server's first reading
    // The reading that makes the volume present becomes the baseline rather than a move from 0 to
    // 0.5.
    t.fake.session.setVolumePresence(SensorPresence::present, 0.5f);
    QCOMPARE(watcher.volume(), 0.5f);
    if (lostBetween) {
        t.fake.session.setVolumePresence(SensorPresence::unknown);
        // Losing the volume and getting it back at 0.9 takes a fresh baseline again, so the jump
        // from 0.5 is no press either.
        t.fake.session.setVolumePresence(SensorPresence::present, 0.9f);
    }
    QVERIFY(!watcher.volUp() && !watcher.volDown());

    // Two presses of volume down are one direction only.
    t.fake.session.setVolume(0.45f);
    t.fake.session.setVolume(0.4f);
    QVERIFY(watcher.volDown());
    QVERIFY(!watcher.volUp());
    // Down alone never marks id 31.
    QVERIFY(!t.store.ran().contains(31));
}

void TestButtonWatcher::cardsRecordWhatWasSeen() {
    velk::TestEnvironment t;
    t.fake.session.volume = 0.5f;
    velk::PowerTestView view(t.env);
    view.show(); // starts the watcher
    QCOMPARE(view.powerLine()->text(),
             QStringLiteral("Waiting: press the side button, wake and unlock the phone…"));
    // The level is shown as a whole percent of the volume.
    QCOMPARE(view.volumeLine()->text(), QStringLiteral("Volume up …   Volume down …   level 50%"));

    t.store.markRan({31});
    // With id 31 marked run, the N/A verdict records the flags as they stand, both still false.
    view.volumeCard()->verdictButton(TestStatus::na)->click();
    QCOMPARE(t.store.results().value(31).value, QStringLiteral("up: false, down: false"));

    t.fake.session.setVolume(0.8f);
    // 0.287 is shown as 28%, so the percent is cut off, not rounded.
    t.fake.session.setVolume(0.287f);
    QCOMPARE(view.volumeLine()->text(), QStringLiteral("Volume up ✓   Volume down ✓   level 28%"));
    emit t.fake.session.protectedDataWillBecomeUnavailable();
    QCOMPARE(view.powerLine()->text(), QStringLiteral("Power button press detected ✓"));
    view.powerCard()->verdictButton(TestStatus::pass)->click();
    QCOMPARE(t.store.results().value(30).value, QStringLiteral("lock/unlock cycle seen"));
    view.volumeCard()->verdictButton(TestStatus::pass)->click();
    QCOMPARE(t.store.results().value(31).value, QStringLiteral("up: true, down: true"));

    view.hide(); // stops it
    t.fake.session.setVolume(0.9f);
    // After hide the label keeps its last text; the change to 0.9 is not shown.
    QCOMPARE(view.volumeLine()->text(), QStringLiteral("Volume up ✓   Volume down ✓   level 28%"));
}

void TestButtonWatcher::minimisingKeepsTheAbsence() {
    velk::TestEnvironment t;
    velk::PowerTestView view(t.env);
    view.show();
    emit t.fake.session.willResignActive();
    // The spontaneous hide and show model a minimise and a restore; they must not drop the leaving
    // time noted at willResignActive, so the 2000 ms away still counts.
    sendSpontaneous(view, QHideEvent());
    t.fake.session.bootMs += 2000;
    sendSpontaneous(view, QShowEvent());
    emit t.fake.session.didBecomeActive();
    QVERIFY(view.buttons()->powerSeen());
    QVERIFY(t.store.ran().contains(30));
    QCOMPARE(view.powerLine()->text(), QStringLiteral("Power button press detected ✓"));
}

void TestButtonWatcher::missingSourceShowsTheNotPresentLine_data() {
    QTest::addColumn<bool>("lockMissing");
    QTest::addColumn<bool>("answeredLate");
    QTest::newRow("no session lock") << true << false;
    QTest::newRow("no session lock, answered after the showing") << true << true;
    QTest::newRow("no output volume") << false << false;
    QTest::newRow("no output volume, answered after the showing") << false << true;
}

void TestButtonWatcher::missingSourceShowsTheNotPresentLine() {
    QFETCH(bool, lockMissing);
    QFETCH(bool, answeredLate);
    velk::TestEnvironment t;
    velk::FakeSession& session = t.fake.session;
    // With answeredLate the source starts unknown and is reported absent only after the view is
    // shown; otherwise it is absent from the start.
    const SensorPresence before = answeredLate ? SensorPresence::unknown : SensorPresence::absent;
    (lockMissing ? session.lock : session.volumePresence) = before;
    velk::PowerTestView view(t.env);
    view.show();
    const qint64 missing = lockMissing ? 30 : 31;
    velk::AbsentPartLine* line = lockMissing ? view.powerAbsentLine() : view.volumeAbsentLine();
    velk::AbsentPartLine* other = lockMissing ? view.volumeAbsentLine() : view.powerAbsentLine();
    velk::Label* reading = lockMissing ? view.powerLine() : view.volumeLine();
    // An absent source marks its own id as run at once, while an unknown one marks nothing yet.
    QCOMPARE(t.store.ran().contains(missing), !answeredLate);
    // While the source is unknown, the reading label shows and the absent line is hidden; the late
    // absent report then swaps them.
    if (answeredLate) {
        QVERIFY(!line->isVisible());
        QVERIFY(reading->isVisible());
        if (lockMissing)
            session.setLockPresence(SensorPresence::absent);
        else
            session.setVolumePresence(SensorPresence::absent);
    }
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), velk::AbsentPartLine::defaultText());
    QVERIFY(!reading->isVisible());
    QVERIFY(!other->isVisible());
    // Only the missing id is marked, because the other source is present and still untouched.
    QCOMPARE(t.store.ran(), (QSet<qint64>{missing}));

    // After a failure and "Retest" the test unlocks again.
    velk::TestCard* card = lockMissing ? view.powerCard() : view.volumeCard();
    // Fail followed by Retest must mark the id as run again, after which N/A records the absent
    // line's default text as the value.
    card->verdictButton(TestStatus::fail)->click();
    card->retestButton()->click();
    QVERIFY(t.store.ran().contains(missing));
    card->verdictButton(TestStatus::na)->click();
    QCOMPARE(t.store.status(missing), TestStatus::na);
    QCOMPARE(t.store.result(missing)->value, velk::AbsentPartLine::defaultText());
}

// Without a lock to watch the power card is absent until a return to the app counts for the side
// button; then it is a test like any other.
void TestButtonWatcher::returnToTheAppCountsWithoutALock() {
    velk::TestEnvironment t;
    t.fake.session.lock = SensorPresence::absent;
    velk::PowerTestView view(t.env);
    view.show();
    QVERIFY(view.powerAbsentLine()->isVisible());
    // With the lock absent, the power card's pass verdict is disabled.
    QVERIFY(!view.powerCard()->verdictButton(TestStatus::pass)->isEnabled());

    emit t.fake.session.willResignActive();
    t.fake.session.bootMs += 2000;
    // A 2000 ms return counts even with no lock to watch: it hides the absent line, marks id 30
    // and lets the pass verdict record the cycle.
    emit t.fake.session.didBecomeActive();
    QVERIFY(view.buttons()->powerSeen());
    QVERIFY(!view.powerAbsentLine()->isVisible());
    QCOMPARE(view.powerLine()->text(), QStringLiteral("Power button press detected ✓"));
    QVERIFY(t.store.hasRun(30));
    view.powerCard()->verdictButton(TestStatus::pass)->click();
    QCOMPARE(t.store.results().value(30).value, QStringLiteral("lock/unlock cycle seen"));
}

VELK_TEST_MAIN(TestButtonWatcher)
#include "TestButtonWatcher.moc"
