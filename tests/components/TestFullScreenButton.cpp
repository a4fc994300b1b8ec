/*
 * Checks that a full-screen button builds a new test widget through its factory at each click,
 * shows it in a cover spanning the whole navigation stack, and closes it when the presented test
 * calls the dismissTest of the environment it was given. FakeTest wraps a TestCard for catalogue
 * test 4 and numbers its instances through a static counter. Screen places one button on a page at
 * the root of a phone-sized NavigationStack and keeps the last test made in a QPointer, which
 * turns null once the cover deletes that test. The slots check that onClose runs exactly once per
 * presentation, that stale or foreign dismissTest calls close nothing, and what happens when the
 * button itself is deleted.
 */
#include "components/FullScreenButton.h"
#include "components/TestCard.h"
#include "results/Catalogue.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/FullScreenCover.h"
#include "ui/NavigationStack.h"
#include "ui/Page.h"
#include "ui/Theme.h"

#include <QPointer>
#include <QVBoxLayout>

using velk::TestStatus;

namespace {

// A presented test: it keeps its environment, as a real one does, and counts its instances.
class FakeTest : public QWidget {
public:
    // serial takes the pre-incremented counter, so the first FakeTest in the process gets 1 and
    // each later one gets the new value of made.
    explicit FakeTest(const velk::Environment& env)
        : env(env)
        , serial(++made)
        , card(new velk::TestCard(env, *velk::catalogueTest(4), false)) {
        auto* column = new QVBoxLayout(this);
        column->addWidget(card);
    }

    // Ends the test as the touch grid does: record, then close.
    void finish() {
        // Recording comes before dismissing, so the result reaches the store while the test is
        // still presented.
        env.store.record(4, TestStatus::pass, QStringLiteral("96/96 cells"));
        env.dismissTest();
    }

    // Held by value, so the dismissTest callback stays with the test and can be copied out and
    // called later, as the stale-dismiss tests do.
    velk::Environment env;
    int serial;
    velk::TestCard* card;
    // Shared by every slot in the run and never reset, so tests compare serials with made or with
    // each other rather than with fixed numbers.
    static inline int made = 0;
};

// A phone-sized window with a page holding the button, as the display screen would.
struct Screen {
    explicit Screen(velk::TestEnvironment& t, std::function<void()> onClose = {}) {
        auto* page = new velk::Page;
        auto* column = new QVBoxLayout(page);
        button = new velk::FullScreenButton(
            t.env, QStringLiteral("Open touch grid"),
            [this](const velk::Environment& env) {
                // Kept in a QPointer so the tests can see the instance become null after the cover
                // deletes it and deferred deletes are flushed.
                latest = new FakeTest(env);
                return latest.data();
            },
            QStringLiteral("sun.max"), std::move(onClose));
        column->addWidget(button);
        column->addStretch(1);
        // The cover is checked against this stack's rect, so the stack is the window the test must
        // cover; 390 by 844 is a phone-sized window.
        stack = std::make_unique<velk::NavigationStack>(page);
        stack->resize(390, 844);
        stack->show();
    }

    std::unique_ptr<velk::NavigationStack> stack;
    velk::FullScreenButton* button;
    QPointer<FakeTest> latest;
};

} // namespace

class TestFullScreenButton : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { velk::applyAppStyle(*qApp); }

    void presentsAFreshTestThatClosesItself() {
        velk::TestEnvironment t;
        int closed = 0;
        Screen screen(t, [&] { ++closed; });
        QVERIFY(!screen.button->isPresented());
        QCOMPARE(screen.button->text(), QStringLiteral("Open touch grid"));
        QCOMPARE(screen.button->symbol(), QStringLiteral("sun.max"));

        // Clicking is what presents; before it isPresented is false.
        screen.button->click();
        QVERIFY(screen.button->isPresented());
        QPointer<FakeTest> first = screen.latest;
        QVERIFY(first);
        QCOMPARE(screen.button->cover()->content(), first.data());
        QCOMPARE(screen.button->cover()->geometry(), screen.stack->rect()); // over everything
        QVERIFY(first->isVisible());
        // The environment given to the test shares its store and platform objects (same addresses)
        // with the one the button was built with.
        QCOMPARE(&first->env.store, &t.store);
        QCOMPARE(&first->env.platform, &t.env.platform);
        QCOMPARE(closed, 0);

        // What the test records lands in the one store, also through its cards.
        t.store.markRan({4});
        // markRan first, because a card whose test has not run stays locked and offers no
        // verdicts; the fail then goes into the shared store.
        first->card->verdictButton(TestStatus::fail)->click();
        QCOMPARE(t.store.status(4), std::optional(TestStatus::fail));

        // finish records pass over the earlier fail and then dismisses, so onClose runs once and
        // the status reads pass.
        first->finish();
        QVERIFY(!screen.button->isPresented());
        QCOMPARE(closed, 1);
        QCOMPARE(t.store.status(4), std::optional(TestStatus::pass));
        // The closed test is deleted later, not at once; only after the deferred deletes are
        // flushed does the QPointer read null.
        velk::test::flushDeletes();
        QVERIFY(!first);

        // A new instance, from its initial state, at every presentation.
        screen.button->click();
        QVERIFY(screen.latest);
        // serial equal to made shows this is the newest instance; greater than 1 shows the first
        // click already made one, so nothing was reused.
        QCOMPARE(screen.latest->serial, FakeTest::made);
        QVERIFY(screen.latest->serial > 1);
        QCOMPARE(screen.latest->card->note(), QString());
        screen.latest->env.dismissTest();
        QCOMPARE(closed, 2);
        QVERIFY(!screen.button->isPresented());
    }

    void onCloseRunsOnceHoweverTheTestCloses_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("its own dismissTest") << "dismissTest";
        QTest::newRow("dismissTest twice") << "dismissTestTwice";
        QTest::newRow("the window closing") << "windowClosed";
        QTest::newRow("the cover closed from code") << "cover";
    }

    // Each data row closes the presented test a different way; every way must leave closed at
    // exactly 1, before and after the deferred delete.
    void onCloseRunsOnceHoweverTheTestCloses() {
        QFETCH(QString, way);
        velk::TestEnvironment t;
        int closed = 0;
        Screen screen(t, [&] { ++closed; });
        screen.button->click();
        FakeTest* test = screen.latest;
        if (way == QLatin1String("dismissTest")) {
            test->env.dismissTest();
        } else if (way == QLatin1String("dismissTestTwice")) {
            // A copy of the callback, called twice: the second call must not run onClose again.
            const std::function<void()> dismiss = test->env.dismissTest;
            dismiss();
            dismiss();
        } else if (way == QLatin1String("windowClosed")) {
            // Escape is no way out of a test; closing the window is.
            QTest::keyClick(screen.button->cover(), Qt::Key_Escape);
            // Escape sent to the cover must not close the test; closed is still 0 here.
            QCOMPARE(closed, 0);
            screen.stack->close();
        } else {
            screen.button->cover()->dismiss();
        }
        QCOMPARE(closed, 1);
        QVERIFY(!screen.button->isPresented());
        // After the test widget is destroyed, closed must still be 1, so destruction runs no
        // second onClose.
        velk::test::flushDeletes();
        QVERIFY(!screen.latest);
        QCOMPARE(closed, 1);
    }

    void aLateDismissOfAnEarlierTestClosesNothing() {
        velk::TestEnvironment t;
        int closed = 0;
        Screen screen(t, [&] { ++closed; });
        screen.button->click();
        // The callback of the first presentation, copied before it closes; after the second click
        // it must leave the newer test open and call no onClose.
        const std::function<void()> earlier = screen.latest->env.dismissTest;
        earlier();
        screen.button->click();
        QVERIFY(screen.button->isPresented());
        earlier(); // e.g. a timer of the first test that fired late
        QVERIFY(screen.button->isPresented());
        QCOMPARE(closed, 1);
    }

    void dismissTestElsewhereChangesNothing() {
        velk::TestEnvironment t;
        t.store.record(9, TestStatus::pass);
        // Snapshot of the stored payload and sync count, so the test can show the stray dismiss
        // calls below write and save nothing.
        const QJsonObject before = t.store.payload();
        const int syncs = t.fake.settings.syncCount();
        int closed = 0;
        Screen screen(t, [&] { ++closed; });
        screen.button->click();

        // The screen's own environment, and a test made outside any button.
        t.env.dismissTest();
        // A FakeTest built directly with t.env, outside any button; its copied dismissTest must
        // close nothing either.
        FakeTest loose(t.env);
        loose.env.dismissTest();
        QVERIFY(screen.button->isPresented());
        // Exactly one overlay is still open, the cover from the click above.
        QCOMPARE(velk::Overlay::openOverlays(screen.button).size(), 1);
        QCOMPARE(closed, 0);
        QCOMPARE(t.store.payload(), before);
        QCOMPARE(t.fake.settings.syncCount(), syncs);
    }

    void buttonsOnOneScreenPresentOnTheirOwn() {
        velk::TestEnvironment t;
        velk::Page page;
        auto* column = new QVBoxLayout(&page);
        int closedA = 0;
        int closedB = 0;
        QPointer<FakeTest> a;
        QPointer<FakeTest> b;
        // Two buttons on one page, each with its own factory and counter; closing A's test must
        // not touch B, and B presents only after A has closed.
        auto* first = new velk::FullScreenButton(
            t.env, QStringLiteral("Colours"),
            [&](const velk::Environment& env) { return a = new FakeTest(env); }, QStringLiteral("play.fill"),
            [&] { ++closedA; });
        auto* second = new velk::FullScreenButton(
            t.env, QStringLiteral("Burn-in"),
            [&](const velk::Environment& env) { return b = new FakeTest(env); }, QStringLiteral("play.fill"),
            [&] { ++closedB; });
        column->addWidget(first);
        column->addWidget(second);
        page.resize(390, 844);
        page.show();

        first->click();
        a->env.dismissTest();
        second->click();
        QVERIFY(second->isPresented());
        QVERIFY(!first->isPresented());
        QCOMPARE(closedA, 1);
        QCOMPARE(closedB, 0);
        b->env.dismissTest();
        QCOMPARE(closedB, 1);
        QCOMPARE(closedA, 1);
    }

    void defaultsAreThePlaySymbolAndNoCloseAction() {
        velk::TestEnvironment t;
        velk::Page page;
        auto* column = new QVBoxLayout(&page);
        auto* button =
            new velk::FullScreenButton(t.env, QStringLiteral("Run burn-in"),
                                       [](const velk::Environment& env) { return new FakeTest(env); });
        column->addWidget(button);
        page.resize(390, 844);
        page.show();
        QCoreApplication::processEvents();
        QCOMPARE(button->symbol(), QStringLiteral("play.fill"));
        QCOMPARE(button->buttonStyle(), velk::ButtonStyle::borderedProminent);
        QVERIFY(button->isFullWidth());
        // Full width means the button fills the layout's content width: the page's contents rect
        // less the layout's left and right margins.
        QCOMPARE(button->width(), page.contentsRect().width() - column->contentsMargins().left() -
                                      column->contentsMargins().right());
        button->click();
        QVERIFY(button->isPresented());
        // The cover's content is the widget the factory returned, so it can be cast back to reach
        // its environment.
        static_cast<FakeTest*>(button->cover()->content())->env.dismissTest();
        QVERIFY(!button->isPresented());
    }

    void aButtonGoingAwayClosesItsTestWithoutItsCloseAction() {
        velk::TestEnvironment t;
        int closed = 0;
        // Held in a unique_ptr so the button can be deleted by hand while the stack and page stay
        // alive.
        auto screen = std::make_unique<Screen>(t, [&] { ++closed; });
        screen->button->click();
        QPointer<velk::FullScreenCover> cover = screen->button->cover();
        delete screen->button;
        // Deleting the button while presented closes its cover: by now the cover is either gone or
        // marked dismissed, and onClose has not run.
        QVERIFY(!cover || cover->isDismissed());
        QCOMPARE(closed, 0);
        velk::test::flushDeletes();
        // Once deferred deletes are flushed, the cover no longer exists.
        QVERIFY(!cover);
    }
};

VELK_TEST_MAIN(TestFullScreenButton)
#include "TestFullScreenButton.moc"
