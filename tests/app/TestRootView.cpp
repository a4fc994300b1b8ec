/*
 * Checks how RootView starts. With no selector it stays on the checklist home. With a selector it
 * disables the idle timer when first shown and, after a fixed delay, pushes the chosen screen
 * exactly once. The fake clock is set to manual mode so the tests can step through the delay to
 * the millisecond. The last test calls makeLaunchScreen directly and matches each selector, passed
 * through destination, to the title of the page it builds.
 */
#include "app/AppScreens.h"
#include "app/ChecklistView.h"
#include "app/GuidedQCView.h"
#include "app/RootView.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"

class TestRootView : public QObject {
    Q_OBJECT

private slots:
    void withoutSelectorNothingIsPushed() {
        velk::TestEnvironment t;
        // Uses the app's real screen factory, so pushes build real pages.
        t.env.makeScreen = velk::makeAppScreen;
        // With auto-advance off, time moves only through advance(), so timers fire exactly when
        // the test says.
        t.fake.clock.setAutoAdvance(false);
        velk::RootView root(t.env, std::nullopt);
        root.show();
        // Well past any push delay there is still one page, and the idle timer was never changed.
        t.fake.clock.advance(5000);
        QCOMPARE(root.depth(), 1);
        QCOMPARE(root.shownTitle(), QStringLiteral("VELK Diagnostics"));
        QVERIFY(qobject_cast<velk::ChecklistView*>(root.top()));
        QCOMPARE(t.fake.idleTimer.changes, 0);
    }

    void selectedScreenIsPushedAfterTheDelay() {
        velk::TestEnvironment t;
        t.env.makeScreen = velk::makeAppScreen;
        t.fake.clock.setAutoAdvance(false);
        velk::RootView root(t.env, QStringLiteral("camera"));
        // The delay is counted from show, not from construction.
        QCOMPARE(t.fake.idleTimer.changes, 0); // nothing before the window is shown
        root.show();
        // Showing with a selector disables the idle timer at once, before the push.
        QVERIFY(t.fake.idleTimer.disabled);
        // At 599 ms nothing has happened and one more millisecond brings the push, so the push
        // comes 600 ms after show.
        t.fake.clock.advance(599);
        QCOMPARE(root.depth(), 1);
        t.fake.clock.advance(1);
        QCOMPARE(root.depth(), 2);
        QVERIFY(root.isDeep());
        QCOMPARE(root.top()->title(), QStringLiteral("Camera"));

        root.pop(); // the operator goes back
        QCOMPARE(root.depth(), 1);
        QVERIFY(!root.isDeep());
        QVERIFY(t.fake.idleTimer.disabled); // the root never turns it on again
        // Hiding and re-showing does not push again, so the selected screen is pushed only once
        // per RootView.
        root.hide();
        root.show();
        t.fake.clock.advance(1000);
        QCOMPARE(root.depth(), 1);
    }

    void launchScreensByTarget_data() {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("title");
        QTest::newRow("guided5") << "guided5"
                                 << "Guided QC";
        QTest::newRow("display") << "display"
                                 << "Display";
        QTest::newRow("audio") << "audio"
                               << "Audio";
        QTest::newRow("sensors") << "sensors"
                                 << "Sensors";
        QTest::newRow("biometrics") << "biometrics"
                                    << "Biometrics";
        QTest::newRow("connectivity") << "connectivity"
                                      << "Connectivity";
        QTest::newRow("power") << "power"
                               << "Battery & ports";
        QTest::newRow("condition") << "condition"
                                   << "Phone condition";
        QTest::newRow("panic") << "panic"
                               << "Panic report analysis";
        QTest::newRow("report") << "report"
                                << "Report";
        QTest::newRow("auto") << "auto"
                              << "Automatic tests";
        QTest::newRow("operator") << "operator"
                                  << "Operator";
        QTest::newRow("cosmetic") << "cosmetic"
                                  << "Cosmetic & security";
        // Unknown and empty selectors open automatic tests, because destination maps them to
        // AutoTests.
        QTest::newRow("unknown") << "storage"
                                 << "Automatic tests";
        QTest::newRow("empty") << ""
                               << "Automatic tests";
    }
    void launchScreensByTarget() {
        QFETCH(QString, selector);
        QFETCH(QString, title);
        velk::TestEnvironment t;
        t.env.makeScreen = velk::makeAppScreen;
        // The page returned is owned here, so unique_ptr deletes it when the test ends.
        std::unique_ptr<velk::Page> page(velk::makeLaunchScreen(velk::destination(selector), t.env));
        QVERIFY(page);
        QCOMPARE(page->title(), title);
        // Only the guided row builds a GuidedQCView, and its index must be the step 5 parsed from
        // "guided5".
        if (auto* guided = qobject_cast<velk::GuidedQCView*>(page.get()))
            QCOMPARE(guided->index(), 5);
    }
};

VELK_TEST_MAIN(TestRootView)
#include "TestRootView.moc"
