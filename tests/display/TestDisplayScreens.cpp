/*
 * Drives the Display screen end to end against a fake environment. Each slot builds a
 * TestEnvironment, shows the screen through DisplayScreen, opens full-screen tests by pressing
 * their buttons, and then checks what the fakes and the ResultStore saw. The helper finds buttons
 * and cards by exact title or test id, so the tests depend on those labels and ids. The colour
 * sweep, burn-in and brightness sweep are checked for three things: the run marks they leave in
 * the store, what they do to brightness and the idle timer, and which card states those marks
 * unlock. The LCD questionnaire card is also tested on its own, outside the screen.
 */
#include "components/FullScreenButton.h"
#include "components/TestCard.h"
#include "display/BrightnessSweepView.h"
#include "display/BurnInView.h"
#include "display/ColorSweepView.h"
#include "display/DisplayTestView.h"
#include "display/LCDOriginalCard.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/FullScreenCover.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/MenuPicker.h"
#include "ui/NavigationStack.h"

#include <QPointingDevice>
#include <QSignalSpy>
#include <memory>

using velk::TestCardState;
using velk::TestMethod;
using velk::TestStatus;

namespace {

// The Display screen in a phone-sized window.
struct DisplayScreen {
    // The view is built first because the stack's initialiser takes it. The window is then sized
    // and shown, so visibility checks on presented content see real widgets.
    explicit DisplayScreen(velk::TestEnvironment& t)
        : view(new velk::DisplayTestView(t.env))
        , stack(std::make_unique<velk::NavigationStack>(view)) {
        stack->resize(390, 844);
        stack->show();
    }

    // Linear search over every FullScreenButton under the view. The first one whose text equals
    // title exactly wins, and nullptr comes back when none matches.
    velk::FullScreenButton* button(const QString& title) const {
        for (auto* button : view->findChildren<velk::FullScreenButton*>())
            if (button->text() == title)
                return button;
        return nullptr;
    }

    // Presses the button and gives the test it presents.
    template <typename Test> Test* open(const QString& title) const {
        velk::FullScreenButton* open = button(title);
        if (!open)
            return nullptr;
        open->click();
        // Yields nullptr in three cases: no button with that title, a press that presents no
        // cover, or cover content that is not a Test. Callers QVERIFY the result to catch all of
        // them.
        return open->cover() ? qobject_cast<Test*>(open->cover()->content()) : nullptr;
    }

    // Finds the card showing the test with this id. Returns nullptr when no card shows it.
    velk::TestCard* card(qint64 id) const {
        for (auto* card : view->findChildren<velk::TestCard*>())
            if (card->test().id == id)
                return card;
        return nullptr;
    }

    // Reads card states in the order of ids, so the list compares directly with all(). Each id is
    // expected to have a card on the screen.
    QList<TestCardState> states(const QList<qint64>& ids) const {
        QList<TestCardState> result;
        for (qint64 id : ids)
            result.append(card(id)->state());
        return result;
    }

    // Declared before stack so it is initialised first, because the stack's initialiser reads it.
    velk::DisplayTestView* view;
    std::unique_ptr<velk::NavigationStack> stack;
};

// A left click with no modifiers at the widget's centre. It serves as the tap that advances the
// colour sweep and skips burn-in phases.
void tap(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Builds the expected list for states(): count copies of one state. For example, all(4, locked)
// matches cards 1, 2, 3 and 8 before a sweep.
QList<TestCardState> all(int count, TestCardState state) {
    return QList<TestCardState>(count, state);
}

} // namespace

class TestDisplayScreens : public QObject {
    Q_OBJECT

private slots:
    // The touch tests need a touchscreen; without one they take the absent path.
    void initTestCase() {
        velk::applyAppStyle(*qApp);
        m_touchScreen.reset(QTest::createTouchDevice());
    }

    // Checks the static layout: section headers in order, the automatic section's result rows as
    // 65 then 64, and the nine cards in the order they appear across sections.
    void listsTheFiveSectionsAndEveryDisplayTest() {
        velk::TestEnvironment t;
        DisplayScreen screen(t);
        QCOMPARE(screen.view->title(), QStringLiteral("Display"));
        QStringList headers;
        for (velk::ListSection* section : screen.view->list()->sections())
            headers.append(section->header());
        QCOMPARE(headers, (QStringList{"Automatic (nothing to judge)", "1. Colour screens (tests 1, 2, 3, 8)",
                                       "2. Touch", "3. LCD / OLED panel: original or copy? (test 81)",
                                       "4. Burn-in and brightness"}));
        QList<qint64> rows;
        for (auto* line : screen.view->list()->sections().at(0)->findChildren<velk::ResultLine*>())
            rows.append(line->test().id);
        QCOMPARE(rows, (QList<qint64>{65, 64}));
        QList<qint64> cards;
        for (auto* card : screen.view->findChildren<velk::TestCard*>())
            cards.append(card->test().id);
        QCOMPARE(cards, (QList<qint64>{1, 2, 3, 8, 4, 6, 5, 7, 76}));
        // Nothing has run in a fresh environment, so every card starts locked and the
        // questionnaire cannot decide yet.
        QCOMPARE(screen.states({1, 2, 3, 8, 4, 6, 5, 7, 76}), all(9, TestCardState::locked));
        QVERIFY(!screen.view->findChild<velk::LCDOriginalCard*>()->decideButton()->isEnabled());

        // button() matches titles exactly, so these strings, cell counts included, must follow the
        // button labels.
        for (const char* title : {"Open full-screen colour test", "Open touch grid (12 x 8 = 96 cells)",
                                  "Open edge & corner test (32 cells)", "Open multi-touch test",
                                  "Run burn-in test (about 50 s)", "Open brightness test"})
            QVERIFY2(screen.button(QString::fromUtf8(title)), title);
        QCOMPARE(screen.button("Open brightness test")->symbol(), QStringLiteral("sun.max"));
        QCOMPARE(screen.button("Open multi-touch test")->symbol(), QStringLiteral("play.fill"));
    }

    // The colour sweep sets full brightness and turns the idle timer off while it is up. Five taps
    // walk its five colours, and the fifth tap closes it.
    void colourSweepLightsThePanelAndUnlocksTheColourCards() {
        velk::TestEnvironment t;
        // A starting raw level, so the check of 1.0 after opening shows that the sweep set the
        // brightness itself.
        t.fake.brightness.raw = 300;
        DisplayScreen screen(t);
        auto* sweep = screen.open<velk::ColorSweepView>("Open full-screen colour test");
        QVERIFY(sweep && sweep->isVisible());
        QCOMPARE(t.fake.brightness.brightness(), 1.0);
        QVERIFY(t.fake.idleTimer.disabled);

        // Four taps move from the first colour to the fifth. The cards stay locked until the fifth
        // tap ends the sweep.
        for (int colour = 0; colour < 4; ++colour)
            tap(sweep);
        QCOMPARE(sweep->sweep().caption(),
                 QStringLiteral("Black 5/5: look at the whole screen, then tap to finish"));
        QCOMPARE(screen.states({1, 2, 3, 8}), all(4, TestCardState::locked));
        tap(sweep);
        QVERIFY(!screen.button("Open full-screen colour test")->isPresented());
        // Finishing marks tests 1, 2, 3 and 8 as run but records no result; each verdict is still
        // given on its card.
        QCOMPARE(t.store.ran(), (QSet<qint64>{1, 2, 3, 8}));
        QVERIFY(t.store.results().isEmpty());
        QCOMPARE(screen.states({1, 2, 3, 8}), all(4, TestCardState::unlocked));
        // The idle timer is on again; the brightness stays at full.
        QVERIFY(!t.fake.idleTimer.disabled);
        // Unlike the brightness sweep, closing does not put the earlier level back.
        QCOMPARE(t.fake.brightness.brightness(), 1.0);

        // A verdict on an unlocked card is recorded as operator-confirmed, with the sweep's colour
        // count as its value.
        screen.card(3)->verdictButton(TestStatus::pass)->click();
        const velk::TestResult result = *t.store.result(3);
        QCOMPARE(result.status, TestStatus::pass);
        QCOMPARE(result.value, QStringLiteral("inspected on 5 colours"));
        QCOMPARE(result.method, TestMethod::operatorConfirmed);

        // A second run starts again at red; the marks of the first stay.
        sweep = screen.open<velk::ColorSweepView>("Open full-screen colour test");
        QVERIFY(sweep);
        QCOMPARE(sweep->sweep().index(), 0);
        QCOMPARE(t.store.ran(), (QSet<qint64>{1, 2, 3, 8}));
    }

    // Auto-advance is off, so time moves only through advance(). Exactly one timer stays pending
    // for the whole run, including the phase changes.
    void burnInRunsOnOneClockTimerAndStopsWithItsFinish() {
        velk::TestEnvironment t;
        t.fake.clock.setAutoAdvance(false);
        DisplayScreen screen(t);
        QPointer<velk::BurnInView> burnIn = screen.open<velk::BurnInView>("Run burn-in test (about 50 s)");
        QVERIFY(burnIn);
        QCOMPARE(t.fake.brightness.brightness(), 1.0);
        QVERIFY(t.fake.idleTimer.disabled);
        QCOMPARE(t.fake.clock.waitingCount(), 1);

        // 45 one-second ticks bring the sequence to its last phase with one second left. Test 7 is
        // not marked until that second ends.
        for (int second = 1; second < 46; ++second)
            t.fake.clock.advance(1000);
        QVERIFY(screen.button("Run burn-in test (about 50 s)")->isPresented());
        QCOMPARE(burnIn->sequence().caption(), QStringLiteral("7/7: Blue  (1s)  tap to skip"));
        QCOMPARE(t.fake.clock.waitingCount(), 1);
        QVERIFY(!t.store.hasRun(7));

        // The 46th tick ends the last phase. The cover closes, test 7 is marked, no timer is left
        // waiting and the idle timer is back on.
        t.fake.clock.advance(1000);
        QVERIFY(!screen.button("Run burn-in test (about 50 s)")->isPresented());
        QCOMPARE(t.store.ran(), QSet<qint64>{7});
        QCOMPARE(t.fake.clock.waitingCount(), 0);
        QVERIFY(!t.fake.idleTimer.disabled);
        QCOMPARE(screen.card(7)->state(), TestCardState::unlocked);
    }

    // Taps skip to the next phase without restarting the one-second timer. Skipping the last phase
    // finishes the run just as the clock would.
    void burnInTapsSkipPhasesWithoutRestartingTheTimer() {
        velk::TestEnvironment t;
        t.fake.clock.setAutoAdvance(false);
        DisplayScreen screen(t);
        auto* burnIn = screen.open<velk::BurnInView>("Run burn-in test (about 50 s)");
        QVERIFY(burnIn);
        // Tapping 600 ms into the first second moves to phase 2, which shows its full 12 s.
        t.fake.clock.advance(600);
        tap(burnIn);
        QCOMPARE(burnIn->sequence().caption(),
                 QStringLiteral("2/7: Flat grey: look for a faint ghost of the pattern  (12s)  tap to skip"));
        // The timer keeps its rhythm: the first second of the new phase ends 400 ms later.
        t.fake.clock.advance(400);
        QCOMPARE(burnIn->sequence().left(), 11);
        QCOMPARE(t.fake.clock.waitingCount(), 1);
        // Six more taps skip phases 2 to 7 and finish the run early.
        for (int phase = 1; phase < 7; ++phase)
            tap(burnIn);
        QVERIFY(!screen.button("Run burn-in test (about 50 s)")->isPresented());
        QCOMPARE(t.store.ran(), QSet<qint64>{7});
        // The tick that was due finds the timer stopped: nothing more happens.
        QSignalSpy marks(&t.store, &velk::ResultStore::ranChanged);
        t.fake.clock.advance(1000);
        QCOMPARE(t.fake.clock.waitingCount(), 0);
        QCOMPARE(marks.count(), 0);
    }

    // The sweep writes a level only when the slider moves. The dark and bright marks latch once
    // the slider has been at 0.1 and at 0.9. Finishing marks tests 76 and 1 and writes the
    // starting raw level back.
    void brightnessSweepMarksBothEndsAndPutsTheRawLevelBack() {
        velk::TestEnvironment t;
        t.fake.brightness.raw = 370;
        DisplayScreen screen(t);
        auto* sweep = screen.open<velk::BrightnessSweepView>("Open brightness test");
        QVERIFY(sweep);
        // Nothing is written before the slider moves.
        QCOMPARE(sweep->titleLabel()->text(), QStringLiteral("Brightness 50%"));
        QCOMPARE(t.fake.brightness.requested, QList<double>());
        QCOMPARE(t.fake.idleTimer.changes, 0);

        velk::Slider* slider = sweep->slider();
        // The requested level follows the slider's fraction of its maximum. So maximum / 10 asks
        // for 0.1, and maximum * 9 / 10 asks for 0.9.
        slider->setValue(slider->maximum() / 10);
        QCOMPARE(t.fake.brightness.requested.last(), 0.1);
        QCOMPARE(sweep->darkLabel()->text(), QStringLiteral("dark reached"));
        slider->setValue(slider->maximum() * 9 / 10);
        QCOMPARE(t.fake.brightness.requested.last(), 0.9);
        QCOMPARE(sweep->brightLabel()->text(), QStringLiteral("bright reached"));
        slider->setValue(slider->minimum());
        QCOMPARE(t.fake.brightness.requested.last(), 0.0);
        slider->setValue(slider->maximum());
        QCOMPARE(t.fake.brightness.requested.last(), 1.0);
        // Back at the middle, the dark mark stays: once reached, an end stays marked for the rest
        // of the run.
        slider->setValue(slider->maximum() / 2);
        QCOMPARE(sweep->darkLabel()->text(), QStringLiteral("dark reached"));

        QTest::mouseClick(sweep->finishButton(), Qt::LeftButton);
        QVERIFY(!screen.button("Open brightness test")->isPresented());
        QCOMPARE(t.store.ran(), (QSet<qint64>{76, 1}));
        // Finishing restores the raw value itself, not a level, and every restore written was 370.
        QCOMPARE(t.fake.brightness.raw, 370);
        QVERIFY(!t.fake.brightness.restored.isEmpty());
        QVERIFY(std::all_of(t.fake.brightness.restored.begin(), t.fake.brightness.restored.end(),
                            [](qint64 raw) { return raw == 370; }));
        // Unlike the colour sweep and burn-in, this sweep never changes the idle timer.
        QCOMPARE(t.fake.idleTimer.changes, 0);

        // The value records what the sweep saw, so it reads the same whatever verdict is given,
        // here fail.
        screen.card(76)->verdictButton(TestStatus::fail)->click();
        QCOMPARE(t.store.result(76)->value, QStringLiteral("dim and bright both reached"));
        QCOMPARE(t.store.result(76)->method, TestMethod::operatorConfirmed);
        // Test 1 unlocks through this sweep alone, without the colour sweep having run.
        QCOMPARE(screen.card(1)->state(), TestCardState::unlocked);
    }

    // Leaving without both ends reached marks nothing, whether the cover is dismissed or Finish is
    // pressed. Either way the starting raw level is written back.
    void brightnessSweepClosedWithOneEndMarksNothingAndStillRestores() {
        velk::TestEnvironment t;
        t.fake.brightness.raw = 640;
        DisplayScreen screen(t);
        // Kept so its cover can be dismissed and checked after the sweep has been opened through
        // it.
        velk::FullScreenButton* open = screen.button("Open brightness test");
        auto* sweep = screen.open<velk::BrightnessSweepView>("Open brightness test");
        QVERIFY(sweep);
        sweep->slider()->setValue(sweep->slider()->minimum());
        // The fake writes level 0 as raw 0, so this shows the slider's write reached the
        // brightness.
        QCOMPARE(t.fake.brightness.raw, 0);
        // Closed from outside (the window closing) before "Finish".
        open->cover()->dismiss();
        QVERIFY(!open->isPresented());
        QCOMPARE(t.fake.brightness.raw, 640);
        QVERIFY(t.store.ran().isEmpty());

        // "Finish" with only the bright end: closed, restored, nothing unlocked.
        sweep = screen.open<velk::BrightnessSweepView>("Open brightness test");
        sweep->slider()->setValue(sweep->slider()->maximum());
        QTest::mouseClick(sweep->finishButton(), Qt::LeftButton);
        QVERIFY(!open->isPresented());
        QCOMPARE(t.fake.brightness.raw, 640);
        QVERIFY(t.store.ran().isEmpty());
    }

    // A screen that never changes is nothing to judge: the sweep does not open, and only test 76
    // is marked (test 1 is the colour screens' too).
    void brightnessWithoutABacklightDoesNotOpen() {
        // Without a backlight the button is disabled, so open() presses it but gets no sweep back.
        velk::TestEnvironment t;
        t.fake.brightness.available = false;
        DisplayScreen screen(t);
        QVERIFY(!screen.button("Open brightness test")->isEnabled());
        QVERIFY(!screen.open<velk::BrightnessSweepView>("Open brightness test"));
        // Only test 76 is marked, with a line asking the operator to mark N/A. No level is ever
        // requested.
        QCOMPARE(t.store.ran(), QSet<qint64>{76});
        QCOMPARE(t.store.absentLine(76),
                 std::optional(QStringLiteral("This device's brightness cannot be set here: mark N/A")));
        QVERIFY(t.fake.brightness.requested.isEmpty());
    }

    // Marking the touch tests as run unlocks their cards. Their verdicts are recorded as automated
    // and they offer no N/A button, while card 7 does.
    void touchCardsRecordAutomatedWithoutNA() {
        velk::TestEnvironment t;
        DisplayScreen screen(t);
        t.store.markRan({4, 6, 5});
        for (qint64 id : {4, 6, 5}) {
            velk::TestCard* card = screen.card(id);
            QCOMPARE(card->state(), TestCardState::unlocked);
            QVERIFY(!card->verdictButton(TestStatus::na));
            card->verdictButton(TestStatus::pass)->click();
            QCOMPARE(t.store.result(id)->method, TestMethod::automated);
        }
        QVERIFY(screen.card(7)->verdictButton(TestStatus::na));
    }

    // Cards and result rows follow the store, so recording straight into it with no screen action
    // redraws them. A fail shows as failed and an automated pass as recorded. Row 65 shows the
    // recorded value as its caption.
    void aResultRecordedElsewhereRedrawsItsCard() {
        velk::TestEnvironment t;
        DisplayScreen screen(t);
        t.store.record(7, TestStatus::fail, QString(), QStringLiteral("ghost of the pattern"));
        QCOMPARE(screen.card(7)->state(), TestCardState::failed);
        t.store.record(4, TestStatus::pass, QStringLiteral("96/96 cells"), {}, TestMethod::automated);
        QCOMPARE(screen.card(4)->state(), TestCardState::recorded);
        t.store.record(65, TestStatus::pass, QStringLiteral("1170x2532"), {}, TestMethod::automated);
        auto* row = screen.view->list()->sections().at(0)->findChildren<velk::ResultLine*>().at(0);
        QCOMPARE(row->captionLabel()->text(), QStringLiteral("1170x2532"));
    }

    // The card can decide only once partPicker has an answer; a trueTonePicker answer alone leaves
    // it disabled. Deciding records test 81 and the store's lcd text.
    void questionnaireDecidesRecordsAndResets() {
        velk::TestEnvironment t;
        velk::LCDOriginalCard card(t.env);
        card.show();
        QCOMPARE(card.readingLabel()->text(),
                 QStringLiteral("Read by the app: 1170x2532 px, 120 Hz, wide colour (P3)"));
        QVERIFY(!card.decideButton()->isEnabled());
        QVERIFY(card.missingLine()->isVisibleTo(&card));
        card.trueTonePicker()->pick(QStringLiteral("Missing"));
        QVERIFY(!card.decideButton()->isEnabled());

        // The part answer reaches the store at once, before any decision. It also enables deciding
        // and hides the line asking for it.
        card.partPicker()->pick(QStringLiteral("Unknown Part (not genuine)"));
        QCOMPARE(t.store.partDisplay(), QStringLiteral("Unknown Part (not genuine)"));
        QVERIFY(card.decideButton()->isEnabled());
        QVERIFY(!card.missingLine()->isVisibleTo(&card));
        card.decideButton()->click();
        const velk::TestResult result = *t.store.result(81);
        QCOMPARE(result.status, TestStatus::fail);
        QCOMPARE(result.value, QStringLiteral("Copy / aftermarket"));
        // The observation joins the part answer and the trueTonePicker answer.
        QCOMPARE(result.observation, QStringLiteral("Apple parts history: Unknown Part, True Tone missing"));
        QCOMPARE(result.method, TestMethod::operatorConfirmed);
        QCOMPARE(t.store.lcd(), QStringLiteral("Copy / aftermarket"));
        QVERIFY(t.store.hasRun(81));
        QVERIFY(card.retestButton()->isVisibleTo(&card));
        QVERIFY(!card.decideButton()->isVisibleTo(&card));

        // Retest clears result 81 and its run mark and resets the pickers. The store's partDisplay
        // and lcd texts stay as decided.
        card.retestButton()->click();
        QCOMPARE(t.store.result(81), std::nullopt);
        QVERIFY(!t.store.hasRun(81));
        QCOMPARE(card.trueTonePicker()->currentText(), QStringLiteral("Not checked"));
        QCOMPARE(t.store.partDisplay(), QStringLiteral("Unknown Part (not genuine)"));
        QCOMPARE(t.store.lcd(), QStringLiteral("Copy / aftermarket"));
        QVERIFY(card.decideButton()->isVisibleTo(&card));
        QVERIFY(!card.retestButton()->isVisibleTo(&card));
    }

    // An inconclusive decision keeps the decide button visible and adds an outcome line and a
    // test-again button.
    void questionnaireInconclusiveOffersTestAgain() {
        velk::TestEnvironment t;
        velk::LCDOriginalCard card(t.env);
        card.show();
        card.partPicker()->pick(QStringLiteral("Not shown on this phone"));
        card.colourPicker()->pick(QStringLiteral("Even and vivid"));
        card.touchPicker()->pick(QStringLiteral("Laggy / ghost touches"));
        card.decideButton()->click();
        // Even colours with poor touch give inconclusive rather than a verdict.
        QCOMPARE(t.store.status(81), std::optional(TestStatus::inconclusive));
        QCOMPARE(card.outcomeLabel()->text(), QStringLiteral("Result: Unknown (colours even, touch poor)"));
        QVERIFY(card.outcomeLabel()->isVisibleTo(&card));
        QVERIFY(card.testAgainButton()->isVisibleTo(&card));
        QVERIFY(card.decideButton()->isVisibleTo(&card));

        // Test again clears result 81, hides the outcome and resets the colour picker, but keeps
        // the stored part answer.
        card.testAgainButton()->click();
        QCOMPARE(t.store.result(81), std::nullopt);
        QVERIFY(!card.outcomeLabel()->isVisibleTo(&card));
        QVERIFY(!card.testAgainButton()->isVisibleTo(&card));
        QCOMPARE(card.colourPicker()->currentText(), QStringLiteral("Not checked"));
        QCOMPARE(t.store.partDisplay(), QStringLiteral("Not shown on this phone"));
        // The parts-history answer alone is enough to decide again.
        QVERIFY(card.decideButton()->isEnabled());
    }

private:
    // Made once: the window system keeps every touch device until it is deleted.
    std::unique_ptr<QPointingDevice> m_touchScreen;
};

VELK_TEST_MAIN(TestDisplayScreens)
#include "TestDisplayScreens.moc"
