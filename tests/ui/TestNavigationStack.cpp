/*
 * Tests NavigationStack together with Page, LinkRow, toolbar items and Sheet. ProbePage counts
 * show and hide events, showing that a push hides the covered page and a pop shows the uncovered
 * one. Popped pages are deleted later, not at once. Tests use QPointer and
 * velk::test::flushDeletes to check both that a page outlives its pop and that it is gone
 * afterwards. A push can carry a callback that runs once however the page leaves, and
 * NavigationStack::of finds the stack from any descendant widget.
 */
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/LinkRow.h"
#include "ui/ListSection.h"
#include "ui/NavigationStack.h"
#include "ui/Page.h"
#include "ui/Sheet.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A page that counts what the stack tells it.
class ProbePage : public velk::Page {
public:
    // Title and display style are set before any stack sees the page.
    explicit ProbePage(const QString& title, TitleDisplay display = TitleDisplay::large) {
        setTitle(title);
        setTitleDisplay(display);
    }

    // Public, so tests read the counts directly.
    int shows = 0;
    int hides = 0;

protected:
    // Counts the event before passing it on, so the page still reacts as usual.
    void showEvent(QShowEvent* event) override {
        ++shows;
        Page::showEvent(event);
    }
    void hideEvent(QHideEvent* event) override {
        ++hides;
        Page::hideEvent(event);
    }
};

} // namespace

class TestNavigationStack : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { velk::applyAppStyle(*qApp); }

    void pushShowsThePageAndBackReturnsToTheRoot() {
        // The test never deletes root; the stack is given the page.
        auto* root = new ProbePage(QStringLiteral("VELK Diagnostics"));
        velk::NavigationStack stack(root);
        stack.resize(390, 844);
        stack.show();
        QCOMPARE(stack.depth(), 1);
        QCOMPARE(stack.shownTitle(), QStringLiteral("VELK Diagnostics"));
        // With only the root there is nothing to go back to.
        QVERIFY(!stack.backButton()->isVisible());

        // QPointer turns null when the page is deleted, which the checks after flushDeletes rely
        // on.
        QPointer<ProbePage> detail =
            new ProbePage(QStringLiteral("Guided QC"), velk::Page::TitleDisplay::inlineTitle);
        stack.push(detail);
        QCOMPARE(stack.depth(), 2);
        QCOMPARE(stack.top(), detail.data());
        QCOMPARE(stack.shownTitle(), QStringLiteral("Guided QC"));
        QVERIFY(stack.backButton()->isVisible());
        QVERIFY(detail->isVisible());
        QVERIFY(!root->isVisible());

        // The back button pops the top page.
        stack.backButton()->click();
        QCOMPARE(stack.depth(), 1);
        QCOMPARE(stack.top(), root);
        QCOMPARE(stack.shownTitle(), QStringLiteral("VELK Diagnostics"));
        QVERIFY(!stack.backButton()->isVisible());
        QVERIFY(root->isVisible());
        QVERIFY(detail); // deleted later, so a page may pop itself
        QVERIFY(!detail->isVisible());
        // Runs the deferred deletion.
        velk::test::flushDeletes();
        QVERIFY(!detail);
    }

    void coveredAndUncoveredPagesGetHideAndShowEvents() {
        auto* root = new ProbePage(QStringLiteral("Home"));
        velk::NavigationStack stack(root);
        // Showing the stack shows the root once.
        stack.show();
        QCOMPARE(root->shows, 1);
        auto* first = new ProbePage(QStringLiteral("First"));
        stack.push(first);
        QCOMPARE(root->hides, 1);
        QCOMPARE(first->shows, 1);
        auto* second = new ProbePage(QStringLiteral("Second"));
        stack.push(second);
        QCOMPARE(first->hides, 1);

        // pop returns true when a page was removed; when only the root is left it returns false.
        QVERIFY(stack.pop());
        QCOMPARE(second->hides, 1);
        QCOMPARE(first->shows, 2);
        // The root stayed covered by first, so its count does not change.
        QCOMPARE(root->shows, 1);
        velk::test::flushDeletes();
    }

    void presentedFlagIsClearedWhenThePageIsPopped_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Back button") << "back";
        QTest::newRow("pop") << "pop";
        QTest::newRow("pop to root") << "popToRoot";
        QTest::newRow("page deleted") << "delete";
    }

    void presentedFlagIsClearedWhenThePageIsPopped() {
        QFETCH(QString, way);
        velk::NavigationStack stack(new ProbePage(QStringLiteral("Home")));
        bool presented = false;
        int pops = 0;
        // Raised as the code that presents the page would raise it; only the callback lowers it.
        presented = true;
        QPointer<ProbePage> page = new ProbePage(QStringLiteral("Camera"));
        stack.push(page, [&] {
            presented = false;
            ++pops;
        });
        stack.push(new ProbePage(QStringLiteral("Above")));
        // Except for popToRoot, the page above goes first, showing that the callback belongs to
        // its own page only.
        if (way != QLatin1String("popToRoot")) {
            stack.pop();
            QVERIFY(presented); // the page above went, not the flagged one
        }

        // Four routes out, one per data row.
        if (way == QLatin1String("back"))
            stack.backButton()->click();
        else if (way == QLatin1String("pop"))
            stack.pop();
        else if (way == QLatin1String("popToRoot"))
            stack.popToRoot();
        else
            delete page.data();

        // Each route runs the callback exactly once.
        QVERIFY(!presented);
        QCOMPARE(pops, 1);
        QCOMPARE(stack.depth(), 1);
        QVERIFY(!stack.pop()); // the root stays
        velk::test::flushDeletes();
        QVERIFY(!page);
        // The deferred deletion after the pop does not run the callback again.
        QCOMPARE(pops, 1);
    }

    void linkRowPushesOntoTheEnclosingStack() {
        auto* root = new ProbePage(QStringLiteral("Home"));
        // The link sits two levels below the root, so of() must walk up through its parents.
        auto* inner = new QWidget(root);
        auto* link = new velk::LinkRow(QStringLiteral("Report, PDF and submit"), inner);
        int made = 0;
        // The factory runs on every click that navigates, making a new page each time.
        link->setDestination([&made] {
            ++made;
            return new ProbePage(QStringLiteral("Report"));
        });
        velk::NavigationStack stack(root);
        // of works before the stack is shown.
        QCOMPARE(velk::NavigationStack::of(link), &stack);
        QCOMPARE(velk::NavigationStack::of(root), &stack);

        link->click();
        QCOMPARE(made, 1);
        QCOMPARE(stack.depth(), 2);
        QCOMPARE(stack.top()->title(), QStringLiteral("Report"));

        // A row that is no link does nothing.
        link->setLinkEnabled(false);
        // A disabled link neither calls the factory nor pushes a page.
        link->click();
        QCOMPARE(made, 1);
        QCOMPARE(stack.depth(), 2);

        QWidget loose;
        // A widget outside any stack gets null.
        QCOMPARE(velk::NavigationStack::of(&loose), nullptr);
    }

    void toolbarItemsFollowTheTopPage() {
        velk::NavigationStack stack(new ProbePage(QStringLiteral("Home")));
        stack.show();
        auto* page = new ProbePage(QStringLiteral("Scan"));
        QPointer<velk::Button> item = new velk::Button(QStringLiteral("Edit"));
        // The item has no parent of its own until it is added to the page.
        page->addToolbarItem(item);
        stack.push(page);
        // Shown in the bar while its page is on top.
        QVERIFY(item->isVisible());

        stack.push(new ProbePage(QStringLiteral("Above")));
        // Hidden while another page covers its page.
        QVERIFY(!item->isVisible());
        stack.pop();
        QVERIFY(item->isVisible());

        stack.pop();
        velk::test::flushDeletes();
        QVERIFY(!item); // went with its page
    }

    void titleChangesOfTheTopPageReachTheBar() {
        auto* root = new ProbePage(QStringLiteral("Home"));
        velk::NavigationStack stack(root);
        root->setTitle(QStringLiteral("VELK Diagnostics"));
        QCOMPARE(stack.shownTitle(), QStringLiteral("VELK Diagnostics"));
        root->setTitleDisplay(velk::Page::TitleDisplay::inlineTitle);
        QCOMPARE(stack.shownTitle(), QStringLiteral("VELK Diagnostics"));
        // The large title, found by its object name, is hidden in inline mode. isVisibleTo is used
        // because the stack was never shown.
        QVERIFY(!stack.findChild<QWidget*>(QStringLiteral("largeTitle"))->isVisibleTo(&stack));
    }

    void largeTitleCollapsesIntoTheBarWhileTheListIsScrolled() {
        auto* root = new ProbePage(QStringLiteral("Report"));
        auto* list = new velk::InsetGroupedList;
        velk::ListSection* section = list->addSection(QStringLiteral("Rows"));
        // Forty rows make the list tall enough to scroll 120 pixels.
        for (int i = 0; i < 40; ++i)
            section->addRow(new velk::Label(QStringLiteral("Row %1").arg(i)));
        root->setContent(list);
        velk::NavigationStack stack(root);
        stack.resize(390, 844);
        stack.show();
        QCoreApplication::processEvents();
        const QWidget* largeTitle = stack.findChild<QWidget*>(QStringLiteral("largeTitle"));
        QVERIFY(largeTitle->isVisible());
        const int listHeight = list->height();

        // The large title hides as soon as the list scrolls, without waiting for events.
        list->verticalScrollBar()->setValue(120);
        QVERIFY(!largeTitle->isVisible());
        QCOMPARE(stack.shownTitle(), QStringLiteral("Report")); // now in the bar
        // The list gains the title's height only after layout runs.
        QCoreApplication::processEvents();
        QVERIFY(list->height() > listHeight); // the list has the title's room

        // Scrolling back to the top brings the large title back at once.
        list->verticalScrollBar()->setValue(0);
        QVERIFY(largeTitle->isVisible());
        QCOMPARE(stack.shownTitle(), QStringLiteral("Report"));
    }

    void poppingAPageClosesTheSheetItPresented() {
        velk::NavigationStack stack(new ProbePage(QStringLiteral("Home")));
        stack.show();
        auto* page = new ProbePage(QStringLiteral("Report"));
        stack.push(page);
        auto* button = new velk::Button(QStringLiteral("Scan QR code from the PC"));
        // Parenting the button to the page places the sheet's presenter inside the page that is
        // popped below.
        button->setParent(page);
        int closed = 0;
        QPointer<velk::Sheet> sheet = velk::Sheet::present(
            button, new ProbePage(QStringLiteral("Scan the PC's QR")), [&] { ++closed; });
        QVERIFY(sheet->isVisible());

        // Popping the page closes the sheet it presented and runs its close action once.
        stack.pop();
        QCOMPARE(closed, 1);
        // The sheet may still exist, but only as dismissed, until deferred deletion runs.
        QVERIFY(!sheet || sheet->isDismissed());
        velk::test::flushDeletes();
        QVERIFY(!sheet);
        QCOMPARE(closed, 1);
    }
};

VELK_TEST_MAIN(TestNavigationStack)
#include "TestNavigationStack.moc"
