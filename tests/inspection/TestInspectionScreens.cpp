/*
 * Checks the Storage & identity and Cosmetic & security inspection screens. It tests each screen's
 * sections and rows in order, where its links navigate, and how result rows and inspection cards
 * follow a shared result store. Each test builds a screen over a TestEnvironment and reads its
 * layout through describe, rowOf and linkNamed. It then records into or resets the store, or
 * presses card buttons, and checks the chips, captions and button visibility that result.
 */
#include "components/InspectionCard.h"
#include "inspection/CosmeticSecurityView.h"
#include "inspection/StorageIdentityView.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "results/StatusChip.h"
#include "support/ListOutline.h"
#include "support/NamedPage.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/LinkRow.h"
#include "ui/ListSection.h"
#include "ui/NavigationStack.h"

#include <QObject>

using velk::ScreenId;
using velk::TestMethod;
using velk::TestStatus;

namespace {

// A screen's sections as the operator reads them: per section its header, then one entry per row
// ("row 51" for a result row, "card 74" for an inspection card, the text of a link).
QList<QStringList> describe(velk::Page& page) {
    // Maps each row widget to a short label. Rows of any other type come out as "other", so an
    // unexpected widget breaks the comparison.
    return velk::test::listOutline(page, [](QWidget* row) -> std::optional<QString> {
        if (auto* line = qobject_cast<velk::ResultLine*>(row))
            return QStringLiteral("row %1").arg(line->test().id);
        if (auto* card = qobject_cast<velk::InspectionCard*>(row))
            return QStringLiteral("card %1").arg(card->test().id);
        if (auto* link = qobject_cast<velk::LinkRow*>(row))
            return QStringLiteral("link ") + qobject_cast<velk::Label*>(link->content())->text();
        return QStringLiteral("other");
    });
}

velk::LinkRow* linkNamed(velk::Page& page, const QString& text) {
    for (velk::LinkRow* link : page.findChildren<velk::LinkRow*>()) {
        // Links whose content is not a Label are skipped and the first match wins; returns null
        // when none matches.
        auto* label = qobject_cast<velk::Label*>(link->content());
        if (label && label->text() == text)
            return link;
    }
    return nullptr;
}

velk::ResultLine* rowOf(velk::Page& page, qint64 id) {
    // The first result row for the id, or null when the screen has no such row.
    for (velk::ResultLine* line : page.findChildren<velk::ResultLine*>()) {
        if (line->test().id == id)
            return line;
    }
    return nullptr;
}

} // namespace

class TestInspectionScreens : public QObject {
    Q_OBJECT

private slots:
    void storageScreenSectionsInOrder() {
        velk::TestEnvironment t;
        velk::StorageIdentityView view(t.env);
        QCOMPARE(view.title(), QStringLiteral("Storage & identity"));
        QCOMPARE(describe(view),
                 (QList<QStringList>{
                     {QStringLiteral("Read by the automatic test (step 2)"), QStringLiteral("row 51"),
                      QStringLiteral("row 52"), QStringLiteral("row 54"), QStringLiteral("row 77"),
                      QStringLiteral("row 78"), QStringLiteral("link Run the automatic tests")},
                     {QStringLiteral("IMEI (iOS cannot read it: type or scan)"), QStringLiteral("row 55"),
                      QStringLiteral("link Enter or scan the IMEI")},
                 }));
        // No section of this screen carries a footer.
        for (velk::ListSection* section : view.findChild<velk::InsetGroupedList*>()->sections())
            QVERIFY(section->footer().isEmpty());
    }

    void storageLinksLeadToTheAutomaticTestsAndTheImeiScreen() {
        velk::TestEnvironment t;
        // makeScreen now yields a named page, so navigation can be checked by object name alone.
        t.env.makeScreen = velk::test::namedPage;
        auto* view = new velk::StorageIdentityView(t.env);
        // The stack takes the view as its root; each link pushes one screen, giving a depth of 2.
        velk::NavigationStack stack(view);

        linkNamed(*view, QStringLiteral("Run the automatic tests"))->click();
        QCOMPARE(stack.depth(), 2);
        // The pushed page's object name carries the numeric ScreenId.
        QCOMPARE(stack.top()->objectName(), QStringLiteral("screen-%1").arg(int(ScreenId::AutoTests)));
        // pop returns true when a screen was removed, leaving the root on top.
        QVERIFY(stack.pop());

        linkNamed(*view, QStringLiteral("Enter or scan the IMEI"))->click();
        QCOMPARE(stack.depth(), 2);
        QCOMPARE(stack.top()->objectName(), QStringLiteral("screen-%1").arg(int(ScreenId::Imei)));

        // The IMEI recorded there shows in its row on coming back.
        t.store.record(55, TestStatus::pass, QStringLiteral("356938035643809"));
        // The record is made while the IMEI screen is on top; the root's row must show it after
        // the pop.
        QVERIFY(stack.pop());
        velk::ResultLine* imei = rowOf(*view, 55);
        QCOMPARE(imei->chip()->text(), QStringLiteral("PASS"));
        QCOMPARE(imei->captionLabel()->text(), QStringLiteral("356938035643809"));
    }

    void resultRowsFollowTheStore() {
        velk::TestEnvironment t;
        velk::StorageIdentityView storage(t.env);
        velk::CosmeticSecurityView cosmetic(t.env);
        // An em dash marks a test with no result yet.
        QCOMPARE(rowOf(storage, 77)->chip()->text(), QStringLiteral("\u2014"));
        QCOMPARE(rowOf(cosmetic, 68)->chip()->text(), QStringLiteral("\u2014"));

        // Both screens share one store, and each row updates when its id is recorded.
        t.store.record(77, TestStatus::fail, QStringLiteral("read-back mismatch"), {}, TestMethod::automated);
        t.store.record(68, TestStatus::pass, {}, {}, TestMethod::automated);
        QCOMPARE(rowOf(storage, 77)->chip()->text(), QStringLiteral("FAIL"));
        QCOMPARE(rowOf(storage, 77)->captionLabel()->text(), QStringLiteral("read-back mismatch"));
        QCOMPARE(rowOf(cosmetic, 68)->chip()->text(), QStringLiteral("PASS"));

        // resetAll clears every result, so both chips return to the dash.
        t.store.resetAll();
        QCOMPARE(rowOf(storage, 77)->chip()->text(), QStringLiteral("\u2014"));
        QCOMPARE(rowOf(cosmetic, 68)->chip()->text(), QStringLiteral("\u2014"));
    }

    void cosmeticScreenSectionsInOrderWithoutLinks() {
        velk::TestEnvironment t;
        velk::CosmeticSecurityView view(t.env);
        QCOMPARE(view.title(), QStringLiteral("Cosmetic & security"));
        QCOMPARE(describe(view), (QList<QStringList>{
                                     {QStringLiteral("Physical inspection"), QStringLiteral("card 74"),
                                      QStringLiteral("card 75")},
                                     {QStringLiteral("Security (read by the automatic test)"),
                                      QStringLiteral("row 57"), QStringLiteral("row 68")},
                                     {QStringLiteral("Stolen-phone check (82)"), QStringLiteral("card 82")},
                                 }));
        for (velk::ListSection* section : view.findChild<velk::InsetGroupedList*>()->sections())
            QVERIFY(section->footer().isEmpty());
        // This screen has no links at all.
        QVERIFY(view.findChildren<velk::LinkRow*>().isEmpty());
        // The cards are the catalogue's tests.
        for (velk::InspectionCard* card : view.findChildren<velk::InspectionCard*>())
            QCOMPARE(card->test(), *velk::catalogueTest(card->test().id));
    }

    void stolenPhoneCheckIsDoneThenJudged() {
        velk::TestEnvironment t;
        velk::CosmeticSecurityView view(t.env);
        velk::InspectionCard* stolen = nullptr;
        for (velk::InspectionCard* card : view.findChildren<velk::InspectionCard*>()) {
            // Finds the stolen-phone card, test 82, among the screen's cards.
            if (card->test().id == 82)
                stolen = card;
        }
        QVERIFY(stolen);
        // The verdict buttons stay hidden until the check is marked done. isVisibleTo ignores
        // whether the card itself is shown.
        QVERIFY(!stolen->verdictButton(TestStatus::pass)->isVisibleTo(stolen));

        stolen->doneButton()->click();
        // Pressing Done alone marks 82 as run, before any verdict is given.
        QVERIFY(t.store.hasRun(82));
        QVERIFY(!stolen->doneButton()->isVisibleTo(stolen));
        QCOMPARE(stolen->doneLabel()->text(), QStringLiteral("Check done"));
        QVERIFY(stolen->doneLabel()->isVisibleTo(stolen));
        QVERIFY(stolen->verdictButton(TestStatus::pass)->isVisibleTo(stolen));

        // The N/A verdict stores no value and is marked as operator-confirmed.
        stolen->verdictButton(TestStatus::na)->click();
        QCOMPARE(t.store.status(82), TestStatus::na);
        QCOMPARE(t.store.result(82)->value, QString());
        QCOMPARE(t.store.result(82)->method, TestMethod::operatorConfirmed);
    }
};

// The same entry point and moc include as in the touch-grid tests.
VELK_TEST_MAIN(TestInspectionScreens)
#include "TestInspectionScreens.moc"
