/*
 * Checks the guided quality-check flow: the fixed list of fourteen steps and the tests each step
 * owns, the status line that counts a step's results and names its open tests, and how that line
 * is shortened to fit. The view tests build a GuidedQCView on a TestEnvironment whose screens come
 * from makeAppScreen. They record results into its store and watch how the status line, the next
 * and back buttons and the open-tests alert respond. Each change to the store updates the view, so
 * the tests change the store first and then read the widgets.
 */
#include "app/AppScreens.h"
#include "app/GuidedQCView.h"
#include "app/GuidedSteps.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Alert.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Overlay.h"

using velk::TestStatus;

namespace {

// Returns the first open overlay on the widget that is an Alert, or null when none is open; the
// tests use it to find the open-tests question raised by the next button.
velk::Alert* openAlert(QWidget* widget) {
    for (velk::Overlay* overlay : velk::Overlay::openOverlays(widget)) {
        if (auto* alert = qobject_cast<velk::Alert*>(overlay))
            return alert;
    }
    return nullptr;
}

// Gives every id in ids the same status, pass unless told otherwise; recording all of a step's ids
// is how the tests bring a step to complete.
void recordAll(velk::ResultStore& store, const QList<qint64>& ids, TestStatus status = TestStatus::pass) {
    for (qint64 id : ids)
        store.record(id, status);
}

} // namespace

// QtTest runs each private slot as one test case; a slot ending in _data feeds rows to the slot of
// the same name without the suffix.
class TestGuidedQC : public QObject {
    Q_OBJECT

private slots:
    // Titles are checked by position, and each step's id must equal its index in guidedSteps().
    void stepsInOrderWithTheirTests() {
        const QStringList titles{"Operator and shop",
                                 "IMEI (type or scan)",
                                 "Automatic tests",
                                 "Display and touch",
                                 "Camera",
                                 "Audio, mic and vibration",
                                 "Sensors and rotation",
                                 "Face ID / Touch ID",
                                 "Connectivity, calls and SMS",
                                 "Battery, charging and buttons",
                                 "Storage and identity",
                                 "Phone condition and parts",
                                 "Cosmetic and security checks",
                                 "Report and submit"};
        const auto& steps = velk::guidedSteps();
        QCOMPARE(steps.size(), 14);
        for (int i = 0; i < 14; ++i) {
            QCOMPARE(steps[i].id, i);
            QCOMPARE(steps[i].title, titles[i]);
        }
        QCOMPARE(steps[3].ids, (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 76, 81})); // 64 and 65 left out
        QCOMPARE(steps[4].ids, (QList<qint64>{16, 17, 18, 19, 20, 21, 22, 70}));
        QCOMPARE(steps[5].ids, (QList<qint64>{9, 10, 11, 12, 13, 14, 15, 71}));
        QCOMPARE(steps[6].ids, (QList<qint64>{33, 34, 35, 36, 37, 38, 41}));
        QCOMPARE(steps[7].ids, (QList<qint64>{39, 40}));
        // Operator and shop, Automatic tests, Storage and identity, and Report and submit own no
        // tests, so their lists are empty.
        for (int i : {0, 2, 10, 13})
            QVERIFY(steps[i].ids.isEmpty());
        // Headings number steps from one while ids start at zero, so step 0 reads as Step 1 of 14.
        QCOMPARE(velk::stepHeading(steps[0]), QStringLiteral("Step 1 of 14: Operator and shop"));
    }

    void statusLineNamesOpenTestsInTheStepsOrder() {
        velk::TestEnvironment t;
        // Index 9 is Battery, charging and buttons, which owns eleven tests according to the
        // expected texts.
        const velk::GuidedStep& power = velk::guidedSteps()[9];
        // A fail counts as done: with only test 26 recorded, the line reads 1 of 11 and names the
        // open tests in the step's own order.
        t.store.record(26, TestStatus::fail);
        const auto line = velk::stepStatusLine(t.store, power);
        QVERIFY(line && !line->allDone);
        QVERIFY(line->text.startsWith(
            QStringLiteral("1 of 11 done. Open: Battery health (OS-reported), Wireless charging, ")));
        // A step with no tests gets no status line at all, so the optional is empty.
        QVERIFY(!velk::stepStatusLine(t.store, velk::guidedSteps()[0]));

        // N/A counts as a result too, so marking every id N/A switches the line to its all-done
        // text.
        recordAll(t.store, power.ids, TestStatus::na);
        QCOMPARE(velk::stepStatusLine(t.store, power)->text,
                 QStringLiteral("All 11 tests of this step have a result."));
        // The title only formats the count it is given and does not read the store.
        QCOMPARE(velk::openTestsTitle(3), QStringLiteral("3 test(s) of this step are still open"));
        // The message joins the titles of the given ids with commas, ends with a period, and adds
        // the fixed warning about grading after a blank line.
        QCOMPARE(
            velk::openTestsMessage(t.store, {58, 81}),
            QStringLiteral(
                "Open: Cosmetic condition inspection, LCD panel: original or copy.\n\nOpen tests stay "
                "empty in the report and the phone cannot be graded until they are done or marked N/A."));
    }

    void statusLineNamesWhatFitsAndCountsTheRest() {
        // A hand-built line: the full text, not all done, the prefix before the names, and the
        // names themselves, which fittedStatusText recombines.
        const velk::StepStatusLine line{"1 of 4 done. Open: Alpha one, Beta two, Gamma three",
                                        false,
                                        "1 of 4 done. Open: ",
                                        {"Alpha one", "Beta two", "Gamma three"}};
        // The fit test here is a character count: text fits when it is shorter than length.
        const auto shorterThan = [](int length) {
            return [length](const QString& text) { return text.size() < length; };
        };
        QCOMPARE(velk::fittedStatusText(line, shorterThan(100)), line.text);
        // Worked numbers: the prefix has 19 characters and the full text 51, so at 50 the last
        // name is dropped and counted, giving 49 characters; at 40 only Alpha one is kept, giving
        // 39.
        QCOMPARE(velk::fittedStatusText(line, shorterThan(50)),
                 QStringLiteral("1 of 4 done. Open: Alpha one, Beta two and 1 more"));
        QCOMPARE(velk::fittedStatusText(line, shorterThan(40)),
                 QStringLiteral("1 of 4 done. Open: Alpha one and 2 more"));
        // When no name fits, the names give way to a bare count of the open tests, 26 characters
        // here.
        QCOMPARE(velk::fittedStatusText(line, shorterThan(30)), QStringLiteral("1 of 4 done. Open: 3 tests"));
    }

    // The line of open tests keeps one height from verdict to verdict, so the step's screen never
    // moves under the pointer, and it is never cut by the screen under it.
    void statusLineKeepsItsHeightAndShowsWhole_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("step");
        // Step 3 is the display step and step 5 the audio step; the narrower size gives the line
        // less width, so its names wrap sooner.
        QTest::newRow("display at 390 x 844") << QSize(390, 844) << 3;
        QTest::newRow("audio at 390 x 844") << QSize(390, 844) << 5;
        QTest::newRow("audio at 360 x 640") << QSize(360, 640) << 5;
    }

    void statusLineKeepsItsHeightAndShowsWhole() {
        QFETCH(QSize, size);
        QFETCH(int, step);
        velk::TestEnvironment t;
        t.env.makeScreen = velk::makeAppScreen;
        // The flow opens directly at the given step index.
        velk::GuidedQCView flow(t.env, step);
        flow.resize(size);
        flow.show();
        // Lets the layout settle, so the line's height is final before it is taken as the
        // reference.
        QCoreApplication::processEvents();
        velk::Label* line = flow.statusLine();
        const int height = line->height();

        const QList<qint64> ids = velk::guidedSteps()[step].ids;
        // Runs once more than there are ids, so the last pass checks the line after every test has
        // a result.
        for (qsizetype recorded = 0; recorded <= ids.size(); ++recorded) {
            const QString shown = line->text();
            const QRect room = line->contentsRect();
            // Height the shown text needs when wrapped at the line's content width; 10'000 only
            // gives the measuring box an unbounded height.
            const int needed = line->fontMetrics()
                                   .boundingRect(QRect(0, 0, room.width(), 10'000), Qt::TextWordWrap, shown)
                                   .height();
            QVERIFY2(needed <= room.height(), qPrintable(shown));
            const int lineBottom = line->mapTo(&flow, room.bottomLeft()).y();
            // The bottom of the line's content must sit above the top of the step screen, with
            // both mapped into the flow's coordinates.
            QVERIFY(lineBottom < flow.stepScreen()->mapTo(&flow, QPoint(0, 0)).y());
            QCOMPARE(line->height(), height);
            if (recorded < ids.size()) {
                t.store.record(ids[recorded], TestStatus::pass);
                // Events are processed so the view updates from the store before the next pass
                // measures.
                QCoreApplication::processEvents();
            }
        }
        QCOMPARE(line->text(), "All " + QString::number(ids.size()) + " tests of this step have a result.");
    }

    void nextAsksBeforeLeavingOpenTests() {
        velk::TestEnvironment t;
        t.env.makeScreen = velk::makeAppScreen;
        // Index 11 is Phone condition and parts, whose two tests, 58 and 81, are both open at
        // first.
        velk::GuidedQCView flow(t.env, 11);
        flow.resize(390, 844);
        flow.show();
        QCOMPARE(
            flow.statusLine()->text(),
            QStringLiteral("0 of 2 done. Open: Cosmetic condition inspection, LCD panel: original or copy"));

        // With tests still open, next does not move; it opens an alert and waits for an answer.
        flow.nextButton()->click();
        velk::Alert* alert = openAlert(&flow);
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("2 test(s) of this step are still open"));
        alert->button(QStringLiteral("Stay and finish them"))->click();
        QCOMPARE(flow.index(), 11);

        flow.nextButton()->click();
        // Skip anyway leaves the open tests empty and moves to the next step.
        openAlert(&flow)->button(QStringLiteral("Skip anyway"))->click();
        QCOMPARE(flow.index(), 12);

        // Skipping from the next-to-last step leads to the report and never beyond.
        flow.skipStep();
        QCOMPARE(flow.index(), 13);
        // On the report step the next button becomes a disabled Finished, while back stays
        // available.
        QCOMPARE(flow.nextButton()->text(), QStringLiteral("Finished"));
        QVERIFY(!flow.nextButton()->isEnabled());
        QVERIFY(flow.backButton()->isEnabled());
        // Skipping from the last step does nothing, so the index stays at 13.
        flow.skipStep();
        QCOMPARE(flow.index(), 13);
    }

    void stepsWithoutTestsOrAllDoneMoveOnAtOnce() {
        velk::TestEnvironment t;
        t.env.makeScreen = velk::makeAppScreen;
        // Index 0 owns no tests, so the status line is hidden and next moves on without an alert;
        // back is disabled at the first step.
        velk::GuidedQCView flow(t.env, 0);
        QVERIFY(!flow.backButton()->isEnabled());
        QVERIFY(flow.statusLine()->isHidden());
        flow.nextButton()->click();
        QCOMPARE(flow.index(), 1);

        // Only 64 and 65 of the display group open: the display step counts as complete.
        recordAll(t.store, velk::guidedSteps()[3].ids);
        // A fresh view over the same store sees the results already recorded, so the complete step
        // raises no alert.
        velk::GuidedQCView display(t.env, 3);
        display.nextButton()->click();
        QVERIFY(!openAlert(&display));
        QCOMPARE(display.index(), 4);
        // goBack moves one step back without any question.
        display.goBack();
        QCOMPARE(display.index(), 3);
    }

    void stepScreenSurvivesStoreChanges() {
        velk::TestEnvironment t;
        t.env.makeScreen = velk::makeAppScreen;
        velk::GuidedQCView flow(t.env, 11);
        // A QPointer tracks the screen, so its later deletion shows up as null.
        const QPointer<velk::Page> screen = flow.stepScreen();
        QVERIFY(screen);
        // Orange marks a step with open tests, and green one where every test has a result.
        QCOMPARE(flow.statusLine()->textColor(), velk::color(velk::SystemColor::orange));
        t.store.record(58, TestStatus::pass);
        // Inconclusive also counts as a result for the line.
        t.store.record(81, TestStatus::inconclusive);
        // Store changes update the line in place and keep the same step screen object.
        QCOMPARE(flow.stepScreen(), screen.data());
        QCOMPARE(flow.statusLine()->text(), QStringLiteral("All 2 tests of this step have a result."));
        QCOMPARE(flow.statusLine()->textColor(), velk::color(velk::SystemColor::green));

        // Entering another step makes that step's screen anew.
        flow.goNext();
        QVERIFY(flow.stepScreen() && flow.stepScreen() != screen.data());
        QVERIFY(screen && screen->isHidden()); // deleted once control is back in the event loop
        // Once the pending deferred deletes run, the old screen is gone.
        velk::test::flushDeletes();
        QVERIFY(!screen);
        // Going back builds step 11's screen anew, because the old one was deleted.
        flow.goBack();
        QVERIFY(flow.stepScreen());
    }

    void startPositionOutsideTheStepsTakesTheNearest() {
        velk::TestEnvironment t;
        t.env.makeScreen = velk::makeAppScreen;
        // Start indexes are clamped: below zero gives the first step, and above 13 gives the last.
        QCOMPARE(velk::GuidedQCView(t.env, -4).index(), 0);
        QCOMPARE(velk::GuidedQCView(t.env, 40).index(), 13);
    }
};

// Expands to this test program's main; the moc include follows because Q_OBJECT is declared in
// this file.
VELK_TEST_MAIN(TestGuidedQC)
#include "TestGuidedQC.moc"
