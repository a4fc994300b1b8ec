/*
 * Builds SensorsTestView on a TestEnvironment whose fake motion, device-sensor and brightness
 * sources the tests push readings and presence answers into. The tests then check the cards'
 * labels and what the result store holds. The view watches every source only while shown. A card's
 * verdict unlocks, shown by its id entering the store's run set, on real movement, on a first
 * barometer reading, on the proximity, light or rotation conditions of SensorsState, or when its
 * sensor is reported absent. Verdict and retest buttons are pressed as an operator would, and the
 * recorded TestResult is read back.
 */
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "results/ResultStore.h"
#include "sensors/SensorBody.h"
#include "sensors/SensorsTestView.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"

#include <QObject>

using velk::DeviceOrientation;
using velk::MotionSource;
using velk::SensorPresence;
using velk::TestMethod;
using velk::TestStatus;

namespace {

// The three motion sources checked through isRunning; the barometer is tracked apart through
// altitudeRunning.
constexpr MotionSource allSources[] = {MotionSource::accelerometer, MotionSource::gyroscope,
                                       MotionSource::magnetometer};

// qobject_cast gives null when a card's content is not a SensorBody, so call this only for cards
// built with one.
velk::SensorBody* body(velk::SensorsTestView& view, qint64 id) {
    return qobject_cast<velk::SensorBody*>(view.card(id)->content());
}

// The card shows the line of a sensor not present on this device.
bool shownAbsent(velk::SensorsTestView& view, qint64 id) {
    // A null line, a hidden one or any other text all count as not shown absent.
    const velk::AbsentPartLine* line = view.absentLine(id);
    return line && line->isVisible() && line->text() == velk::AbsentPartLine::defaultText();
}

// Presses a card's verdict and gives back what was recorded.
velk::TestResult giveVerdict(velk::TestEnvironment& t, velk::SensorsTestView& view, qint64 id,
                             TestStatus status = TestStatus::pass) {
    view.card(id)->verdictButton(status)->click();
    // A default TestResult stands in when nothing was stored, so a missing record fails the
    // comparisons instead of reading an empty optional.
    return t.store.result(id).value_or(velk::TestResult{});
}

} // namespace

class TestSensorsTestView : public QObject {
    Q_OBJECT

private slots:
    void sectionsAndCardsStartNothing();
    void showingWatchesAndHidingStops();
    void motionUnlocksOnRealMovement();
    void movementSeenUnlocksAgainAfterRetest();
    void missingSensorsUnlockForNA();
    void motionPresenceAnsweredLater();
    void missingOrientationUnlocksRotationForNA_data();
    void missingOrientationUnlocksRotationForNA();
    void proximityNeedsCoverThenUncover();
    void lightFollowsTheBrightnessFromEachShow();
    void rotationRecordsAutomated();
};

void TestSensorsTestView::sectionsAndCardsStartNothing() {
    velk::TestEnvironment t;
    velk::SensorsTestView view(t.env);
    QCOMPARE(view.title(), QStringLiteral("Sensors"));

    QStringList headers;
    QList<qint64> ids;
    for (velk::ListSection* section : view.findChild<velk::InsetGroupedList*>()->sections()) {
        headers << section->header();
        for (QWidget* row : section->rows())
            ids << qobject_cast<velk::TestCard*>(row)->test().id;
    }
    // The first header is the motion section's instruction text; the other two are plain titles.
    QCOMPARE(headers, (QStringList{QStringLiteral("Move the phone: the app watches the numbers. When it has "
                                                  "seen real movement the verdict unlocks."),
                                   QStringLiteral("Proximity and light"), QStringLiteral("Rotation")}));
    // Cards follow section order: motion cards 35 to 38, then proximity 33 and light 34, then
    // rotation 41.
    QCOMPARE(ids, (QList<qint64>{35, 36, 37, 38, 33, 34, 41}));
    for (qint64 id : ids)
        QVERIFY(view.card(id)->verdictButton(TestStatus::na));

    // Constructing the view alone starts no source and records nothing.
    for (MotionSource source : allSources)
        QVERIFY(!t.fake.motion.isRunning(source));
    QVERIFY(!t.fake.motion.altitudeRunning);
    QVERIFY(!t.fake.deviceSensors.proximityMonitoring);
    QVERIFY(!t.fake.deviceSensors.orientationNotices);
    QVERIFY(t.store.ran().isEmpty());
    QCOMPARE(view.proximityLabel()->text(), QStringLiteral("Near now: no   (covered … then uncovered …)"));
    // Before any show the light card reports 0.50 both as the current level and as the start.
    QCOMPARE(view.brightnessLabel()->text(), QStringLiteral("Screen brightness now 0.50 (started 0.50)"));
    QCOMPARE(view.orientationsLabel()->text(), QStringLiteral("Seen: -"));
}

void TestSensorsTestView::showingWatchesAndHidingStops() {
    velk::TestEnvironment t;
    velk::SensorsTestView view(t.env);
    view.show();
    for (MotionSource source : allSources)
        QVERIFY(t.fake.motion.isRunning(source));
    QVERIFY(t.fake.motion.altitudeRunning);
    QVERIFY(t.fake.deviceSensors.proximityMonitoring);
    QVERIFY(t.fake.deviceSensors.orientationNotices);
    // Before their first reading the motion cards wait: no reading yet is no missing sensor, and
    // nothing unlocks before the phone has moved.
    QVERIFY(t.store.ran().isEmpty());
    for (qint64 id : {35, 36, 37, 38})
        QCOMPARE(body(view, id)->textLabel()->text(), QStringLiteral("-"));
    // The accelerometer caption already asks for movement, while the barometer's asks only for a
    // wait, since its first reading alone unlocks it.
    QCOMPARE(body(view, 35)->captionLabel()->text(), QStringLiteral("Now: tilt / shake"));
    QCOMPARE(body(view, 38)->captionLabel()->text(),
             QStringLiteral("Now: wait a moment for the first reading"));

    view.hide();
    for (MotionSource source : allSources)
        QVERIFY(!t.fake.motion.isRunning(source));
    QVERIFY(!t.fake.motion.altitudeRunning);
    QVERIFY(!t.fake.deviceSensors.proximityMonitoring);
    QVERIFY(!t.fake.deviceSensors.orientationNotices);
    // Raw 900 would read as 0.90 (raw 520 reads as 0.52 further down). The state keeping 0.5 shows
    // that the brightness source was let go on hide.
    t.fake.brightness.setRaw(900); // heard no more
    QCOMPARE(view.state().brightness, 0.5);
}

void TestSensorsTestView::motionUnlocksOnRealMovement() {
    velk::TestEnvironment t;
    velk::SensorsTestView view(t.env);
    view.show();

    // First readings from each source are shown as numbers, but none unlocks, and the captions
    // still ask for movement.
    t.fake.motion.send(MotionSource::accelerometer, {0, 0, 1.0});
    t.fake.motion.send(MotionSource::gyroscope, {0, 0, 0.5});
    t.fake.motion.send(MotionSource::magnetometer, {20, 10, -40});
    QVERIFY(t.store.ran().isEmpty());
    QCOMPARE(body(view, 35)->textLabel()->text(), QStringLiteral("x=0.00 y=0.00 z=1.00 g"));
    QCOMPARE(body(view, 35)->captionLabel()->text(), QStringLiteral("Now: tilt / shake"));
    QCOMPARE(body(view, 36)->captionLabel()->text(), QStringLiteral("Now: turn the phone around"));
    QCOMPARE(body(view, 37)->captionLabel()->text(), QStringLiteral("Now: turn slowly in a full circle"));

    // z going from 1.00 to 1.26 g counts as movement: only card 35 joins the run set, and its
    // caption turns green.
    t.fake.motion.send(MotionSource::accelerometer, {0, 0, 1.26});
    QCOMPARE(t.store.ran(), (QSet<qint64>{35}));
    QCOMPARE(body(view, 35)->captionLabel()->text(), QStringLiteral("Movement seen ✓"));
    QCOMPARE(body(view, 35)->captionLabel()->textColor(), velk::color(velk::SystemColor::green));
    // Later readings from the gyroscope and magnetometer add cards 36 and 37 the same way.
    t.fake.motion.send(MotionSource::gyroscope, {0, 0, 1.01});
    t.fake.motion.send(MotionSource::magnetometer, {2, 10, 0});
    QCOMPARE(t.store.ran(), (QSet<qint64>{35, 36, 37}));

    // The barometer unlocks with its first reading, without any movement.
    t.fake.motion.sendPressure(101.325);
    QVERIFY(t.store.hasRun(38));
    QCOMPARE(body(view, 38)->captionLabel()->text(), QStringLiteral("Movement seen ✓"));

    // The recorded value is the latest reading's text, and a pass on a motion card counts as
    // operator-confirmed.
    const velk::TestResult accel = giveVerdict(t, view, 35);
    QCOMPARE(accel.value, QStringLiteral("x=0.00 y=0.00 z=1.26 g"));
    QCOMPARE(accel.method, TestMethod::operatorConfirmed);
    QCOMPARE(giveVerdict(t, view, 37).value, QStringLiteral("x=2 y=10 z=0 uT (|B|=10)"));
    // The 101.325 kPa reading is stored to one decimal as 101.3 kPa.
    QCOMPARE(giveVerdict(t, view, 38).value, QStringLiteral("101.3 kPa"));
}

void TestSensorsTestView::movementSeenUnlocksAgainAfterRetest() {
    velk::TestEnvironment t;
    velk::SensorsTestView view(t.env);
    view.show();
    t.fake.motion.send(MotionSource::accelerometer, {0, 0, 1.0});
    t.fake.motion.send(MotionSource::accelerometer, {0, 0, 1.3});
    t.fake.motion.sendPressure(100.5);
    // Loops over the accelerometer and barometer cards, both already unlocked above.
    for (qint64 id : {35, 38}) {
        QVERIFY(t.store.hasRun(id));
        giveVerdict(t, view, id, TestStatus::fail);
        view.card(id)->retestButton()->click();
        // The movement (or the barometer's reading) was seen already: it is not asked again.
        QVERIFY2(t.store.hasRun(id), qPrintable(QString::number(id)));
        // Pass is visible again right after retest, with no new reading needed.
        QVERIFY(view.card(id)->verdictButton(TestStatus::pass)->isVisibleTo(&view));
    }
    // The gyroscope never sent a reading, so it gets its fail verdict while locked, and retest
    // leaves it locked.
    giveVerdict(t, view, 36, TestStatus::fail);
    view.card(36)->retestButton()->click();
    QVERIFY(!t.store.hasRun(36));
}

void TestSensorsTestView::missingSensorsUnlockForNA() {
    velk::TestEnvironment t;
    // Presences are set before the view exists, so the view meets them on its first show.
    t.fake.motion.presences[int(MotionSource::gyroscope)] = SensorPresence::absent;
    t.fake.motion.altitudePresence = SensorPresence::absent;
    t.fake.brightness.available = false;
    t.fake.deviceSensors.presence = SensorPresence::unknown; // not answered yet
    velk::SensorsTestView view(t.env);
    view.show();
    // The absent gyroscope, barometer and light unlock as soon as the view is shown. Proximity
    // waits, because its presence is still unknown.
    QVERIFY(t.store.hasRun(36));
    QVERIFY(t.store.hasRun(38));
    QVERIFY(t.store.hasRun(34));
    QVERIFY(!t.store.hasRun(33));
    // The absent line in place of the reading, in the secondary colour and the footnote font.
    for (qint64 id : {38, 34}) {
        QVERIFY(shownAbsent(view, id));
        QVERIFY(!body(view, id)->textLabel()->isVisible());
        QCOMPARE(view.absentLine(id)->textColor(), velk::color(velk::SystemColor::secondaryLabel));
        QCOMPARE(view.absentLine(id)->font(), velk::textFont(velk::TextStyle::footnote));
    }
    QVERIFY(!body(view, 38)->captionLabel()->isVisible());
    // An unknown presence is not shown as absent.
    QVERIFY(!shownAbsent(view, 33));
    QCOMPARE(view.proximityLabel()->text(), QStringLiteral("Near now: no   (covered … then uncovered …)"));

    // The platform answers later that there is no proximity sensor.
    t.fake.deviceSensors.setPresence(SensorPresence::absent);
    QVERIFY(t.store.hasRun(33));
    QVERIFY(shownAbsent(view, 33));

    // A present sensor waits for its reading and shows it when it comes.
    QVERIFY(!t.store.hasRun(35));
    QCOMPARE(body(view, 35)->textLabel()->text(), QStringLiteral("-"));
    t.fake.motion.send(MotionSource::accelerometer, {0, 0, 1});
    QCOMPARE(body(view, 35)->textLabel()->text(), QStringLiteral("x=0.00 y=0.00 z=1.00 g"));
    // A present sensor's reading is drawn in the normal label colour, unlike the absent line.
    QCOMPARE(body(view, 35)->textLabel()->textColor(), velk::color(velk::SystemColor::label));

    // After a failure and "Retest" the missing sensors unlock again.
    for (qint64 id : {36, 38, 34, 33}) {
        giveVerdict(t, view, id, TestStatus::fail);
        view.card(id)->retestButton()->click();
        // Each missing sensor is back in the run set right after retest, without any new answer
        // from the platform.
        QVERIFY2(t.store.hasRun(id), qPrintable(QString::number(id)));
    }

    // Pass stays locked; the absent line is the value, never a reading that claims a test.
    for (qint64 id : {36, 38, 34, 33}) {
        QVERIFY(!view.card(id)->verdictButton(TestStatus::pass)->isEnabled());
        // N/A stores the absent line's default text as the value.
        QCOMPARE(giveVerdict(t, view, id, TestStatus::na).value, velk::AbsentPartLine::defaultText());
    }
}

void TestSensorsTestView::motionPresenceAnsweredLater() {
    velk::TestEnvironment t;
    // All three motion sources and the barometer start unknown, so nothing unlocks on show.
    for (SensorPresence& presence : t.fake.motion.presences)
        presence = SensorPresence::unknown;
    t.fake.motion.altitudePresence = SensorPresence::unknown;
    velk::SensorsTestView view(t.env);
    view.show();
    QVERIFY(t.store.ran().isEmpty());
    QVERIFY(t.fake.motion.isRunning(MotionSource::gyroscope)); // started so that it is looked for
    QCOMPARE(body(view, 36)->captionLabel()->text(), QStringLiteral("Now: turn the phone around"));

    t.fake.motion.setPresence(MotionSource::gyroscope, SensorPresence::absent);
    t.fake.motion.setPresence(MotionSource::accelerometer, SensorPresence::present);
    t.fake.motion.setAltitudePresence(SensorPresence::absent);
    // Only the sources answered absent unlock. The accelerometer, answered present, still waits
    // for movement and keeps its dash.
    QCOMPARE(t.store.ran(), (QSet<qint64>{36, 38}));
    QVERIFY(shownAbsent(view, 36));
    QVERIFY(shownAbsent(view, 38));
    QVERIFY(!shownAbsent(view, 35));
    QCOMPARE(body(view, 35)->textLabel()->text(), QStringLiteral("-"));
}

void TestSensorsTestView::missingOrientationUnlocksRotationForNA_data() {
    QTest::addColumn<bool>("answeredLate");
    QTest::newRow("known when shown") << false;
    QTest::newRow("answered after the showing") << true;
}

void TestSensorsTestView::missingOrientationUnlocksRotationForNA() {
    QFETCH(bool, answeredLate);
    velk::TestEnvironment t;
    // The two rows differ only in when absence becomes known: already at show, or through
    // setOrientationPresence afterwards.
    t.fake.deviceSensors.orientationSource = answeredLate ? SensorPresence::unknown : SensorPresence::absent;
    velk::SensorsTestView view(t.env);
    view.show();
    // Absence known at show unlocks rotation at once; an unknown presence leaves it locked.
    QCOMPARE(t.store.hasRun(41), !answeredLate);
    if (answeredLate) {
        QCOMPARE(view.orientationsLabel()->text(), QStringLiteral("Seen: -"));
        t.fake.deviceSensors.setOrientationPresence(SensorPresence::absent);
    }
    QVERIFY(t.store.hasRun(41));
    QVERIFY(shownAbsent(view, 41));
    // The seen-orientations line is hidden once the absent line takes its place.
    QVERIFY(!view.orientationsLabel()->isVisible());

    giveVerdict(t, view, 41, TestStatus::fail);
    view.card(41)->retestButton()->click();
    // As with the other absent sensors, retest after a fail unlocks it again at once.
    QVERIFY(t.store.hasRun(41));
    // The operator's N/A for a sensor that is not there, never an automated verdict.
    const velk::TestResult rotation = giveVerdict(t, view, 41, TestStatus::na);
    QCOMPARE(rotation.status, TestStatus::na);
    QCOMPARE(rotation.value, velk::AbsentPartLine::defaultText());
    QCOMPARE(rotation.method, TestMethod::operatorConfirmed);
}

void TestSensorsTestView::proximityNeedsCoverThenUncover() {
    velk::TestEnvironment t;
    velk::SensorsTestView view(t.env);
    view.show();
    t.fake.deviceSensors.setNear(false); // far before any near does not count
    t.fake.deviceSensors.setNear(true);
    QVERIFY(!t.store.hasRun(33));
    // The near report marks covered, but the verdict stays locked until a far report follows it.
    QCOMPARE(view.proximityLabel()->text(), QStringLiteral("Near now: YES   (covered ✓ then uncovered …)"));
    t.fake.deviceSensors.setNear(false);
    QVERIFY(t.store.hasRun(33));
    QCOMPARE(view.proximityLabel()->text(), QStringLiteral("Near now: no   (covered ✓ then uncovered ✓)"));
    // The recorded value lists both flags as SensorsState reports them.
    QCOMPARE(giveVerdict(t, view, 33).value, QStringLiteral("near seen: true, far seen: true"));
}

void TestSensorsTestView::lightFollowsTheBrightnessFromEachShow() {
    velk::TestEnvironment t;
    velk::SensorsTestView view(t.env);
    view.show();
    // Raw 515 reads as 0.515, only 0.015 from the 0.50 start, so nothing unlocks. Raw 520 reads as
    // 0.52 and reaches the step.
    t.fake.brightness.setRaw(515);
    QVERIFY(!t.store.hasRun(34));
    t.fake.brightness.setRaw(520);
    QVERIFY(t.store.hasRun(34));
    QCOMPARE(view.brightnessLabel()->text(), QStringLiteral("Screen brightness now 0.52 (started 0.50)"));

    // Shown again, the level of that moment is the new start.
    view.hide();
    // Clears the run mark so that any later unlock can only come from the new start.
    t.store.clear(34);
    t.fake.brightness.setRaw(600);
    view.show();
    // Showing again takes the current 0.60 as the new start.
    QCOMPARE(view.brightnessLabel()->text(), QStringLiteral("Screen brightness now 0.60 (started 0.60)"));
    // 0.59 is only 0.01 below the new start; 0.58 then reaches 0.02.
    t.fake.brightness.setRaw(590);
    QVERIFY(!t.store.hasRun(34));
    t.fake.brightness.setRaw(580);
    QVERIFY(t.store.hasRun(34));
    // The value records both the start and the level that unlocked.
    QCOMPARE(giveVerdict(t, view, 34).value, QStringLiteral("auto-brightness moved 0.60 → 0.58"));
}

void TestSensorsTestView::rotationRecordsAutomated() {
    velk::TestEnvironment t;
    // The fake reports face-up as the orientation held before any change notice arrives.
    t.fake.deviceSensors.held = DeviceOrientation::faceUp;
    velk::SensorsTestView view(t.env);
    view.show(); // the orientation held when shown is seen too
    QCOMPARE(view.orientationsLabel()->text(), QStringLiteral("Seen: face-up"));
    t.fake.deviceSensors.setOrientation(DeviceOrientation::portrait);
    t.fake.deviceSensors.setOrientation(DeviceOrientation::faceDown);
    // Face-up, portrait and face-down give only one upright orientation; landscape-left adds the
    // second.
    QVERIFY(!t.store.hasRun(41));
    t.fake.deviceSensors.setOrientation(DeviceOrientation::landscapeLeft);
    QVERIFY(t.store.hasRun(41));
    QCOMPARE(view.orientationsLabel()->text(),
             QStringLiteral("Seen: face-down, face-up, landscape-left, portrait"));

    const velk::TestResult rotation = giveVerdict(t, view, 41);
    QCOMPARE(rotation.value, QStringLiteral("face-down,face-up,landscape-left,portrait"));
    // Unlike a motion card's pass, a rotation pass is recorded as automated.
    QCOMPARE(rotation.method, TestMethod::automated);
}

VELK_TEST_MAIN(TestSensorsTestView)
#include "TestSensorsTestView.moc"
