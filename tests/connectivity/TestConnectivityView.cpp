#include "components/TestCard.h"
#include "connectivity/ConnectivityTestView.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "results/StatusChip.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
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

velk::Page* namedPage(ScreenId id, const velk::Environment&) {
    auto* page = new velk::Page;
    page->setObjectName(QStringLiteral("screen-%1").arg(int(id)));
    return page;
}

// The test card a row is or holds.
velk::TestCard* cardIn(QWidget* row) {
    if (auto* card = qobject_cast<velk::TestCard*>(row))
        return card;
    return row->findChild<velk::TestCard*>();
}

// A section as the operator reads it: its header, then one entry per row ("row 42" for a result
// row, "card 49" for a test card, the text of a link).
QStringList describe(velk::ListSection* section) {
    QStringList entries{section->header()};
    for (QWidget* row : section->rows()) {
        if (auto* line = qobject_cast<velk::ResultLine*>(row))
            entries << QStringLiteral("row %1").arg(line->test().id);
        else if (velk::TestCard* card = cardIn(row))
            entries << QStringLiteral("card %1").arg(card->test().id);
        else if (auto* link = qobject_cast<velk::LinkRow*>(row))
            entries << QStringLiteral("link ") + qobject_cast<velk::Label*>(link->content())->text();
        else
            entries << QStringLiteral("other");
    }
    return entries;
}

QList<QStringList> describe(velk::Page& page) {
    QList<QStringList> sections;
    for (velk::ListSection* section : page.findChild<velk::InsetGroupedList*>()->sections())
        sections << describe(section);
    return sections;
}

velk::ResultLine* rowOf(velk::Page& page, qint64 id) {
    for (velk::ResultLine* line : page.findChildren<velk::ResultLine*>()) {
        if (line->test().id == id)
            return line;
    }
    return nullptr;
}

} // namespace

class TestConnectivityView : public QObject {
    Q_OBJECT

private slots:
    void sectionsInOrderWithTheAutomaticRowsInTheirOwnOrder() {
        velk::TestEnvironment t;
        velk::ConnectivityTestView view(t.env);
        QCOMPARE(view.title(), QStringLiteral("Connectivity"));
        QStringList automatic{
            QStringLiteral("Read by the automatic test (run it in step 2; join Wi-Fi, insert a SIM first)")};
        for (int id : {42, 62, 43, 63, 44, 45, 46, 60, 61, 47, 59, 48})
            automatic << QStringLiteral("row %1").arg(id);
        automatic << QStringLiteral("link Run the automatic tests again");
        QCOMPARE(describe(view), (QList<QStringList>{
                                     automatic,
                                     {QStringLiteral("Call test"), QStringLiteral("card 49")},
                                     {QStringLiteral("SMS test"), QStringLiteral("card 50")},
                                     {QStringLiteral("Bluetooth audio"), QStringLiteral("card 72")},
                                 }));
        for (velk::ListSection* section : view.findChild<velk::InsetGroupedList*>()->sections())
            QVERIFY(section->footer().isEmpty());
        // The cards are the catalogue's tests; the rows are not links.
        for (velk::TestCard* card : view.findChildren<velk::TestCard*>())
            QCOMPARE(card->test(), *velk::catalogueTest(card->test().id));
        QCOMPARE(view.findChildren<velk::LinkRow*>().size(), 1);
    }

    void automaticRowsFollowTheStore() {
        velk::TestEnvironment t;
        velk::ConnectivityTestView view(t.env);
        QCOMPARE(rowOf(view, 59)->chip()->text(), QStringLiteral("\u2014"));

        t.store.record(59, TestStatus::pass, QStringLiteral("5G"), QStringLiteral("NR"),
                       TestMethod::automated);
        t.store.record(46, TestStatus::fail, QStringLiteral("no SIM"), {}, TestMethod::automated);
        QCOMPARE(rowOf(view, 59)->chip()->text(), QStringLiteral("PASS"));
        QCOMPARE(rowOf(view, 59)->captionLabel()->text(), QStringLiteral("5G · NR"));
        QCOMPARE(rowOf(view, 46)->chip()->text(), QStringLiteral("FAIL"));

        t.store.clear(59);
        QCOMPARE(rowOf(view, 59)->chip()->text(), QStringLiteral("\u2014"));
        QCOMPARE(rowOf(view, 46)->chip()->text(), QStringLiteral("FAIL"));
    }

    void linkPushesTheAutomaticTests() {
        velk::TestEnvironment t;
        t.env.makeScreen = namedPage;
        auto* view = new velk::ConnectivityTestView(t.env);
        velk::NavigationStack stack(view);
        view->findChild<velk::LinkRow*>()->click();
        QCOMPARE(stack.depth(), 2);
        QCOMPARE(stack.top()->objectName(), QStringLiteral("screen-%1").arg(int(ScreenId::AutoTests)));
    }
};

VELK_TEST_MAIN(TestConnectivityView)
#include "TestConnectivityView.moc"
