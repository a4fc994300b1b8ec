/*
 * Exercises the autofocus screen (test 19) and the torch screen (test 20) against a fake camera
 * backend and a fake clock. init turns off the clock's auto-advance, so time moves only when a
 * test advances it, and the tests decide exactly when a pending focus reading completes.
 * tapAndRead drives one tap: the fake lens moves just before the 1.2 s mark, so the reading taken
 * at that mark sees the new position. The tests check which readings, verdict lines, colours and
 * stored values follow. They also check when the store marks a test as run, including after the
 * screen is hidden or destroyed.
 */
#include "camera/AutofocusScreen.h"
#include "camera/CamHeader.h"
#include "camera/CamLab.h"
#include "camera/TorchScreen.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "results/Catalogue.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Theme.h"

#include <QThreadPool>
#include <memory>

using velk::TestStatus;

namespace {

// Dereferences the catalogue entry unchecked, so the id must exist in the catalogue.
const velk::QTest& test(qint64 id) {
    return *velk::catalogueTest(id);
}

} // namespace

class TestFocusTorchScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<velk::TestEnvironment> m_t;

    velk::FakeCameraBackend& backend() { return m_t->fake.camera; }

    // Builds the screen from the shared environment and the catalogue test, sized like a phone,
    // and settles so that the camera session has started.
    template <typename Screen> std::unique_ptr<Screen> show(qint64 id) {
        auto screen = std::make_unique<Screen>(m_t->env, test(id));
        screen->resize(390, 844);
        screen->show();
        velk::test::settle();
        return screen;
    }

    // Making "wide" the default video device is what the screens open; the autofocus test checks
    // that the last session's camera is "wide".
    void addRearMain(velk::FakeCameraFeatures features) {
        backend().addDevice({"wide", velk::CameraPosition::back, velk::CameraType::wideAngle}, features);
        backend().setDefaultVideoDevice("wide");
    }

    // A tap with the lens at `position` 1.2 s later.
    void tapAndRead(velk::AutofocusScreen& screen, float position) {
        screen.tapToFocus(QPointF(0.5, 0.5));
        // Stops 1 ms short of 1.2 s so the lens can move first; the reading falls due only with
        // the final 1 ms.
        m_t->fake.clock.advance(1199);
        velk::test::settle();
        backend().moveLens("wide", position);
        velk::test::settle();
        m_t->fake.clock.advance(1);
        velk::test::settle();
    }

private slots:
    void init() {
        m_t = std::make_unique<velk::TestEnvironment>();
        // With auto-advance on, settling alone could let the reading timers fire before the lens
        // moves.
        m_t->fake.clock.setAutoAdvance(false);
    }
    void cleanup() { m_t.reset(); }

    // The spread is the largest reading minus the smallest across all taps. For 0.30, 0.60 and
    // 0.58 it is 0.30, not last minus first (0.28). A spread of at least 0.05 counts as moved and
    // turns green; 0.50 to 0.53 (0.03) does not.
    void spreadDecidesTheLine_data() {
        QTest::addColumn<QList<float>>("readings");
        QTest::addColumn<QString>("readingsLine");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<bool>("green");
        QTest::addColumn<QString>("value");
        QTest::newRow("moved") << QList<float>{0.42f, 0.81f} << "Focus readings: 0.42  0.81"
                               << "Focus moved (0.39): autofocus motor works." << true
                               << "lens positions 0.42,0.81";
        QTest::newRow("exactly the threshold")
            << QList<float>{0.0f, 0.05f} << "Focus readings: 0.00  0.05"
            << "Focus moved (0.05): autofocus motor works." << true << "lens positions 0.00,0.05";
        QTest::newRow("same distance")
            << QList<float>{0.5f, 0.53f} << "Focus readings: 0.50  0.53"
            << "Focus did NOT move: autofocus may be stuck (or both objects were at the same distance)."
            << false << "lens positions 0.50,0.53";
        QTest::newRow("spread over every reading")
            << QList<float>{0.3f, 0.6f, 0.58f} << "Focus readings: 0.30  0.60  0.58"
            << "Focus moved (0.30): autofocus motor works." << true << "lens positions 0.30,0.60,0.58";
    }
    void spreadDecidesTheLine() {
        QFETCH(QList<float>, readings);
        QFETCH(QString, readingsLine);
        QFETCH(QString, verdict);
        QFETCH(bool, green);
        QFETCH(QString, value);
        addRearMain({.focusPoint = true});
        auto screen = show<velk::AutofocusScreen>(19);
        QCOMPARE(screen->readingsLabel()->text(), "Focus readings: -");
        QCOMPARE(backend().lastSession->camera()->id, "wide");

        // One reading gives no verdict and does not mark the test; both appear only from the
        // second reading on.
        tapAndRead(*screen, readings[0]);
        QCOMPARE(screen->positions().size(), 1);
        QVERIFY(!screen->verdictLabel()->isVisibleTo(screen.get()));
        QVERIFY(!m_t->store.ran().contains(19));
        for (qsizetype i = 1; i < readings.size(); ++i)
            tapAndRead(*screen, readings[i]);
        // Each tap sends exactly one focus request to the backend.
        QCOMPARE(backend().focusRequests.size(), readings.size());
        QVERIFY(m_t->store.ran().contains(19));
        QCOMPARE(screen->readingsLabel()->text(), readingsLine);
        QVERIFY(screen->verdictLabel()->isVisibleTo(screen.get()));
        QCOMPARE(screen->verdictLabel()->text(), verdict);
        QCOMPARE(screen->verdictLabel()->textColor(),
                 velk::color(green ? velk::SystemColor::green : velk::SystemColor::red));
        // The value stored with a verdict lists the positions with two decimals.
        screen->card()->verdictButton(TestStatus::pass)->click();
        QCOMPARE(m_t->store.results().value(19).value, value);
    }

    void cameraWithoutLensPositionSaysSo() {
        // Readings still come in as 0, but the verdict switches to the no-position message instead
        // of judging the spread.
        addRearMain({.focusPoint = true, .lensPosition = false});
        auto screen = show<velk::AutofocusScreen>(19);
        tapAndRead(*screen, 0);
        tapAndRead(*screen, 0);
        QVERIFY(m_t->store.ran().contains(19));
        QCOMPARE(screen->readingsLabel()->text(), "Focus readings: 0.00  0.00");
        QCOMPARE(screen->verdictLabel()->text(),
                 "This camera does not report its focus position: judge the focus in the picture.");
    }

    void deniedAccessStillReadsAndMarks() {
        addRearMain({.focusPoint = true});
        // With access denied, the header shows a warning and no focus requests are sent. Readings
        // are stored as 0 even though the lens moves to 0.7, so the spread of 0 reads "did NOT
        // move".
        backend().accessGranted = false;
        auto screen = show<velk::AutofocusScreen>(19);
        QVERIFY(screen->header()->warningLabel()->isVisibleTo(screen.get()));
        tapAndRead(*screen, 0.7f);
        tapAndRead(*screen, 0.7f);
        QVERIFY(backend().focusRequests.isEmpty());
        QCOMPARE(screen->positions(), (QList<float>{0.0f, 0.0f}));
        QVERIFY(m_t->store.ran().contains(19));
        QVERIFY(screen->verdictLabel()->text().startsWith("Focus did NOT move"));
    }

    // Without the rear main camera the screen says so and marks the test; the readings of a black
    // picture give no advice, least of all that the focus is stuck.
    void noCameraSaysSoAndMarks() {
        auto screen = show<velk::AutofocusScreen>(19);
        QVERIFY(screen->absentLine()->isVisibleTo(screen.get()));
        QCOMPARE(screen->absentLine()->text(), "Rear main camera not present on this phone.");
        QCOMPARE(screen->absentLine()->textColor(), velk::color(velk::SystemColor::secondaryLabel));
        QVERIFY(m_t->store.ran().contains(19));
        // Two taps with a single 1.2 s advance still yield two readings, one per tap; with no
        // camera the verdict stays hidden.
        screen->tapToFocus(QPointF(0.5, 0.5));
        screen->tapToFocus(QPointF(0.2, 0.2));
        m_t->fake.clock.advance(1200);
        velk::test::settle();
        QCOMPARE(screen->positions().size(), 2);
        QVERIFY(!screen->verdictLabel()->isVisibleTo(screen.get()));
        screen->card()->verdictButton(TestStatus::na)->click();
        QCOMPARE(m_t->store.status(19), TestStatus::na);
    }

    void leavingKeepsTheReadingAndAGoneScreenTakesNone() {
        addRearMain({.focusPoint = true});
        auto screen = show<velk::AutofocusScreen>(19);
        tapAndRead(*screen, 0.2f);
        // A reading is pending when the screen hides. Hiding stops the session, but the pending
        // reading still lands and marks the test.
        screen->tapToFocus(QPointF(0.1, 0.1));
        screen->hide();
        QVERIFY(!backend().lastSession->isRunning());
        m_t->fake.clock.advance(1200);
        velk::test::settle();
        QCOMPARE(screen->positions().size(), 2);
        QVERIFY(m_t->store.ran().contains(19));

        m_t->store.clear(19);
        screen->tapToFocus(QPointF(0.1, 0.1));
        // Destroying the screen with a tap pending must leave the store untouched once that
        // reading falls due.
        screen.reset();
        m_t->fake.clock.advance(1200);
        velk::test::settle();
        QVERIFY(!m_t->store.ran().contains(19));
    }

    void torchMarksAfterOnThenOff() {
        addRearMain({.torch = true, .flash = true});
        auto screen = show<velk::TorchScreen>(20);
        QCOMPARE(screen->reportLabel()->text(), "This phone reports a torch / flash.");
        // Neither "off" alone nor a flash photo marks the test; only "on" followed by "off" does.
        screen->offButton()->click();
        QVERIFY(!m_t->store.ran().contains(20));
        screen->flashButton()->click();
        QCOMPARE(backend().lastSession->photoRequests, QList<bool>{true});
        QVERIFY(!m_t->store.ran().contains(20));
        screen->onButton()->click();
        QCOMPARE(backend().torchOn.value("wide"), true);
        screen->offButton()->click();
        QCOMPARE(backend().torchOn.value("wide"), false);
        QVERIFY(m_t->store.ran().contains(20));
        // Hiding with the torch on turns it off and stops the session.
        screen->onButton()->click();
        screen->hide();
        QCOMPARE(backend().torchOn.value("wide"), false);
        QVERIFY(!backend().lastSession->isRunning());
        screen->card()->verdictButton(TestStatus::pass)->click();
        QCOMPARE(m_t->store.results().value(20).value, "torch on/off tested, flash photo taken");
    }

    // Without a torch the screen says so beside disabled buttons; the line is the value.
    void phoneWithoutTorchOrFlash() {
        // No features: no torch and no flash.
        addRearMain({});
        auto screen = show<velk::TorchScreen>(20);
        QVERIFY(screen->absentLine()->isVisible());
        QCOMPARE(screen->absentLine()->text(), "This phone reports NO torch.");
        QVERIFY(!screen->reportLabel()->isVisible());
        for (velk::Button* button : {screen->onButton(), screen->offButton(), screen->flashButton()})
            QVERIFY(!button->isEnabled());
        QVERIFY(m_t->store.ran().contains(20));
        // With the buttons disabled, no photo is ever requested, yet the test is already marked as
        // run.
        QVERIFY(backend().lastSession->photoRequests.isEmpty());
        screen->card()->verdictButton(TestStatus::na)->click();
        QCOMPARE(m_t->store.results().value(20).value, "This phone reports NO torch.");
    }

    // Until the camera runs its torch is not known: neither line shows and the buttons wait.
    void torchUnknownUntilTheCameraRuns() {
        addRearMain({.torch = true});
        // Until the device is listed, the torch capability is unknown; the screen shows neither
        // line and does not mark the test.
        backend().setDevicesListed(false);
        auto screen = show<velk::TorchScreen>(20);
        QVERIFY(!screen->absentLine()->isVisible());
        QVERIFY(!screen->reportLabel()->isVisible());
        QVERIFY(!m_t->store.ran().contains(20));
        backend().setDevicesListed(true);
        // The listing enables the buttons but marks nothing; marking still waits for on then off.
        velk::test::settle();
        QVERIFY(screen->reportLabel()->isVisible());
        QVERIFY(screen->onButton()->isEnabled());
        QVERIFY(!m_t->store.ran().contains(20));
    }

    void verdictWithoutAnyButton() {
        addRearMain({.torch = true});
        // An earlier pass exists. The new verdict replaces it, and with no flash photo taken, the
        // value has no flash part.
        m_t->store.record(20, TestStatus::pass);
        auto screen = show<velk::TorchScreen>(20);
        screen->card()->verdictButton(TestStatus::fail)->click();
        QCOMPARE(m_t->store.results().value(20).value, "torch on/off tested");
    }
};

VELK_TEST_MAIN(TestFocusTorchScreens)
#include "TestFocusTorchScreens.moc"
