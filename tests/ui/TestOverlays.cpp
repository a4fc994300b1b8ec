/*
 * Tests the overlays Sheet, FullScreenCover and Alert, each presented from a widget inside a
 * NavigationStack. Window builds a phone-sized stack whose root page holds a presenter. Sheets and
 * covers sit on the stack window and follow its size, and Overlay::openOverlays lists the overlays
 * that are open. Overlays are closed by the routes in each test's data rows, and every route is
 * checked to run the close action exactly once. A later dismiss adds nothing, and the overlay and
 * its content are deleted later. Alerts do not block: present returns at once, and only the
 * pressed button's action runs.
 */
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Alert.h"
#include "ui/FormControls.h"
#include "ui/FullScreenCover.h"
#include "ui/NavigationStack.h"
#include "ui/Page.h"
#include "ui/Sheet.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A phone-sized window with a presenter inside, as a screen would be.
struct Window {
    // Members are built in declaration order, so root exists when stack receives it and presenter
    // becomes a child of root.
    Window()
        : root(new velk::Page)
        , stack(root)
        , presenter(new QWidget(root)) {
        stack.resize(390, 844);
        stack.show();
    }
    velk::Page* root;
    velk::NavigationStack stack;
    QWidget* presenter;
};

// Pages are otherwise untitled, which would leave the sheet's title bar with nothing to check.
velk::Page* titledPage(const QString& title) {
    auto* page = new velk::Page;
    page->setTitle(title);
    return page;
}

} // namespace

class TestOverlays : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { velk::applyAppStyle(*qApp); }

    void sheetShowsItsTitleInlineOverTheWindow() {
        Window window;
        auto* content = titledPage(QStringLiteral("Scan IMEI"));
        // Presented without a close action.
        velk::Sheet* sheet = velk::Sheet::present(window.presenter, content);
        // The sheet is parented to the stack, not to the presenter, so it covers the whole window.
        QCOMPARE(sheet->parentWidget(), &window.stack);
        QCOMPARE(sheet->geometry(), window.stack.rect());
        QVERIFY(sheet->isVisible() && content->isVisible());
        QCOMPARE(sheet->stack()->shownTitle(), QStringLiteral("Scan IMEI"));
        // The sheet switched its page to an inline title.
        QCOMPARE(content->titleDisplay(), velk::Page::TitleDisplay::inlineTitle);
        QCOMPARE(velk::Sheet::of(content), sheet);
        QCOMPARE(velk::Overlay::openOverlays(window.presenter), QList<velk::Overlay*>{sheet});

        // The sheet follows the window when the window is resized.
        window.stack.resize(500, 700);
        QCOMPARE(sheet->geometry(), window.stack.rect());
    }

    void sheetClosesOnceWhicheverWayItIsClosed_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Done") << "done";
        QTest::newRow("Escape on the sheet") << "escape";
        QTest::newRow("Escape in a field of the content") << "escapeInField";
        QTest::newRow("tap on the dimmed part") << "outside";
        QTest::newRow("from the code") << "dismiss";
        QTest::newRow("presenter deleted") << "presenterGone";
    }

    void sheetClosesOnceWhicheverWayItIsClosed() {
        QFETCH(QString, way);
        Window window;
        auto* content = titledPage(QStringLiteral("Scan IMEI"));
        // A field inside the content, to show that Escape pressed in it still reaches the sheet.
        auto* field = new velk::TextField(QStringLiteral("15 digits"), velk::TextField::Look::plain, content);
        int closed = 0;
        QPointer<velk::Sheet> sheet = velk::Sheet::present(window.presenter, content, [&] { ++closed; });
        // The Done button is added after the sheet is presented.
        QAbstractButton* done = sheet->addDoneButton();
        QCOMPARE(done->text(), QStringLiteral("Done"));
        QVERIFY(done->isVisible());
        // The content is watched, so its deletion along with the sheet can be checked.
        QPointer<velk::Page> watchedContent = content;

        if (way == QLatin1String("done"))
            done->click();
        else if (way == QLatin1String("escape"))
            QTest::keyClick(sheet, Qt::Key_Escape);
        else if (way == QLatin1String("escapeInField"))
            QTest::keyClick(field, Qt::Key_Escape);
        else if (way == QLatin1String("outside"))
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(200, 10));
        else if (way == QLatin1String("dismiss"))
            sheet->dismiss();
        else
            delete window.presenter;

        QCOMPARE(closed, 1);
        // Deleting the presenter may already have deleted the sheet.
        QVERIFY(!sheet || (sheet->isDismissed() && !sheet->isVisible()));
        // Asked from the root, which has no other overlays.
        QVERIFY(velk::Overlay::openOverlays(window.root).isEmpty());
        if (sheet)
            sheet->dismiss(); // again: nothing more
        velk::test::flushDeletes();
        QVERIFY(!sheet);
        // The content went with the sheet.
        QVERIFY(!watchedContent);
        QCOMPARE(closed, 1);
    }

    void aTapInsideTheSheetDoesNotCloseIt() {
        Window window;
        int closed = 0;
        velk::Sheet* sheet =
            velk::Sheet::present(window.presenter, titledPage(QStringLiteral("Scan")), [&] { ++closed; });
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(200, 400));
        QCOMPARE(closed, 0);
        QVERIFY(!sheet->isDismissed());
    }

    void sheetGoingWithItsWindowStillRunsItsCloseActionOnce() {
        int closed = 0;
        {
            Window window;
            // The window goes out of scope at the brace below while the sheet is still open.
            velk::Sheet::present(window.presenter, titledPage(QStringLiteral("Scan")), [&] { ++closed; });
        }
        // Destroying the window ran the close action exactly once.
        QCOMPARE(closed, 1);
    }

    void closingASheetClosesWhatItsContentPresented() {
        Window window;
        auto* content = titledPage(QStringLiteral("Scan"));
        // The alert below is presented from inside the sheet's content.
        auto* inner = new QWidget(content);
        velk::Sheet* sheet = velk::Sheet::present(window.presenter, content);
        bool cancelled = false;
        QPointer<velk::Alert> alert = velk::Alert::present(
            inner, QStringLiteral("Title"), QString(),
            {{QStringLiteral("Cancel"), velk::AlertButton::Role::cancel, [&] { cancelled = true; }}});
        sheet->dismiss();
        // Dismissing the sheet also closes the alert its content presented.
        QVERIFY(alert->isDismissed());
        QVERIFY(!cancelled); // closed with its host, not answered
        velk::test::flushDeletes();
        QVERIFY(!alert);
    }

    void coverFillsTheDisplayAndClosesOnce_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("the test closes itself") << "self" << false;
        QTest::newRow("the test closes itself, from a maximised window") << "self" << true;
        QTest::newRow("presenter deleted") << "presenterGone" << false;
        QTest::newRow("the window closing") << "windowClosed" << false;
    }

    void coverFillsTheDisplayAndClosesOnce() {
        QFETCH(QString, way);
        QFETCH(bool, maximized);
        Window window;
        // Moved off the origin, so the window's geometry cannot already equal the display's.
        window.stack.move(20, 30);
        if (maximized)
            window.stack.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window.stack));
        // Maximising finishes asynchronously, so the test waits for it.
        QVERIFY(velk::test::waitUntil([&] { return window.stack.isMaximized() == maximized; }));
        const QRect before = window.stack.geometry();
        const QRect display = window.stack.screen()->geometry();
        // Precondition: going full screen must visibly change the geometry.
        QVERIFY(before != display);
        // Has no parent; the cover takes it and deletes it with itself.
        auto* test = new QWidget;
        auto* finish = new QWidget(test);
        int closed = 0;
        QPointer<velk::FullScreenCover> cover =
            velk::FullScreenCover::present(window.presenter, test, [&] { ++closed; });
        // Presenting a cover puts the whole window into full-screen mode.
        QVERIFY(window.stack.isFullScreen());
        QVERIFY(velk::test::waitUntil([&] { return window.stack.geometry() == display; }));
        QCOMPARE(cover->geometry(), window.stack.rect());
        QCOMPARE(test->geometry(), cover->rect()); // over the bar too
        // of finds the cover from any widget inside the test.
        QCOMPARE(velk::FullScreenCover::of(finish), cover.data());
        // The presenter is outside the cover, so of gives null.
        QCOMPARE(velk::FullScreenCover::of(window.presenter), nullptr);
        QPointer<QWidget> watchedTest = test;

        // A test has no way out but its own: Escape leaves it on the display.
        QTest::keyClick(cover, Qt::Key_Escape);
        QVERIFY(!cover->isDismissed());
        QCOMPARE(closed, 0);

        // Three routes out: the test dismisses itself, the window closes, or the presenter goes.
        if (way == QLatin1String("self"))
            velk::FullScreenCover::of(finish)->dismiss();
        else if (way == QLatin1String("windowClosed"))
            window.stack.close();
        else
            delete window.presenter;
        QCOMPARE(closed, 1);
        QVERIFY(!window.stack.isFullScreen());
        // The window returns to the maximised state it had before.
        QCOMPARE(window.stack.isMaximized(), maximized);
        // And to the geometry it had before, once the window manager has applied it.
        QVERIFY(velk::test::waitUntil([&] { return window.stack.geometry() == before; }));
        if (cover)
            cover->dismiss();
        velk::test::flushDeletes();
        QVERIFY(!cover);
        // The test widget was deleted with the cover.
        QVERIFY(!watchedTest);
        QCOMPARE(closed, 1);
    }

    void aMinimisedWindowKeepsItsCover() {
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.stack));
        int closed = 0;
        QPointer<velk::FullScreenCover> cover =
            velk::FullScreenCover::present(window.presenter, new QWidget, [&] { ++closed; });
        // Minimising is not closing; the cover stays up and the close action does not run.
        window.stack.showMinimized();
        QCoreApplication::processEvents();
        QVERIFY(cover && !cover->isDismissed());
        QCOMPARE(closed, 0);
        cover->dismiss();
        // The close action runs during dismiss itself.
        QCOMPARE(closed, 1);
    }

    void alertDoesNotBlockAndRunsThePressedButtonOnly() {
        Window window;
        QStringList ran;
        velk::Alert* alert = velk::Alert::present(
            window.presenter, QStringLiteral("3 test(s) of this step are still open"),
            QStringLiteral("Open: a, b, c."),
            {{QStringLiteral("Stay and finish them"), velk::AlertButton::Role::cancel,
              [&] { ran << "stay"; }},
             {QStringLiteral("Skip anyway"), velk::AlertButton::Role::standard, [&] { ran << "skip"; }}});
        // present returned: nothing waited for an answer.
        QVERIFY(ran.isEmpty());
        QCOMPARE(alert->title(), QStringLiteral("3 test(s) of this step are still open"));
        QCOMPARE(alert->buttons().size(), 2);
        // A lookup by an unknown text gives null.
        QCOMPARE(alert->button(QStringLiteral("Nope")), nullptr);
        QPointer<velk::Alert> watched = alert;

        QTest::mouseClick(alert->button(QStringLiteral("Skip anyway")), Qt::LeftButton);
        // Only the pressed button's action runs; the cancel action does not.
        QCOMPARE(ran, QStringList{"skip"});
        QVERIFY(alert->isDismissed());
        // Asked from the root, the open overlays list is empty again once the alert is answered.
        QVERIFY(velk::Overlay::openOverlays(window.root).isEmpty());
        velk::test::flushDeletes();
        QVERIFY(!watched);
    }

    void escapeAnswersWithTheCancelButton() {
        Window window;
        QStringList ran;
        QPointer<velk::Alert> alert = velk::Alert::present(
            window.presenter, QStringLiteral("Title"), QStringLiteral("Message"),
            {{QStringLiteral("Stay"), velk::AlertButton::Role::cancel, [&] { ran << "stay"; }},
             {QStringLiteral("Delete"), velk::AlertButton::Role::destructive, [&] { ran << "delete"; }}});
        // Escape answers with the cancel-role button.
        QTest::keyClick(alert, Qt::Key_Escape);
        QCOMPARE(ran, QStringList{"stay"});

        // Without a cancel button an alert can only be answered.
        QPointer<velk::Alert> strict = velk::Alert::present(
            window.presenter, QStringLiteral("Title"), QString(),
            {{QStringLiteral("Go"), velk::AlertButton::Role::standard, [&] { ran << "go"; }}});
        QTest::keyClick(strict, Qt::Key_Escape);
        // Neither Escape nor a tap near the corner closes an alert that has no cancel button.
        QTest::mouseClick(strict, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!strict->isDismissed());
        strict->button(QStringLiteral("Go"))->click();
        // Only the stay and go actions ran; the destructive button's action never did.
        QCOMPARE(ran, (QStringList{"stay", "go"}));
    }

    void alertWithoutButtonsOffersOk() {
        Window window;
        // An empty button list still gets an OK button, so the alert can be closed.
        velk::Alert* alert = velk::Alert::present(window.presenter, QStringLiteral("Saved"), QString(), {});
        QVERIFY(alert->button(QStringLiteral("OK")));
        alert->button(QStringLiteral("OK"))->click();
        QVERIFY(alert->isDismissed());
    }

    void confirmationDialogCancelsOnATapOutside() {
        Window window;
        QStringList ran;
        velk::Alert* dialog = velk::Alert::presentConfirmationDialog(
            window.presenter, QString(), QStringLiteral("Start a new phone?"),
            {{QStringLiteral("Clear results"), velk::AlertButton::Role::destructive, [&] { ran << "clear"; }},
             {QStringLiteral("Cancel"), velk::AlertButton::Role::cancel, [&] { ran << "cancel"; }}});
        // Presented as the confirmation-dialog kind, not as a plain alert.
        QCOMPARE(dialog->kind(), velk::Alert::Kind::confirmationDialog);
        // A tap outside the card runs the cancel action, unlike a plain alert.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE(ran, QStringList{"cancel"});
    }

    void alertOfAPresenterThatGoesAwayRunsNoAction() {
        Window window;
        bool ran = false;
        QPointer<velk::Alert> alert = velk::Alert::present(
            window.presenter, QStringLiteral("Title"), QString(),
            {{QStringLiteral("Cancel"), velk::AlertButton::Role::cancel, [&] { ran = true; }}});
        // Deleting the presenter closes the alert without running any of its actions.
        delete window.presenter;
        QVERIFY(!alert || alert->isDismissed());
        QVERIFY(!ran);
    }
};

VELK_TEST_MAIN(TestOverlays)
#include "TestOverlays.moc"
