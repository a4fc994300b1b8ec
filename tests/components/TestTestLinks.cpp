/*
 * Checks the rows that link a test to the screen where it is run. testScreen maps each test id to
 * a ScreenId. TestRowLink wraps a ResultLine and follows the ResultStore. It is a link only while
 * its test has no result or a failed, inconclusive or blocked one, and a click pushes the routed
 * screen, made by env.makeScreen, onto the NavigationStack. TestLink takes its own page factory
 * instead and stays a link whatever the status.
 */
#include "components/TestLinks.h"
#include "results/Catalogue.h"
#include "results/ResultLine.h"
#include "results/StatusChip.h"
#include "support/NamedPage.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/NavigationStack.h"
#include "ui/Page.h"

#include <QSignalSpy>

using velk::ScreenId;
using velk::TestStatus;

// Registers ScreenId with Qt's meta-type system for use in the QTest checks below.
Q_DECLARE_METATYPE(ScreenId)

class TestTestLinks : public QObject {
    Q_OBJECT

private slots:
    // A plain result row, a test row that is a link and one that stopped being one: their chips
    // stand in one column.
    void statusChipsOfPlainRowsAndLinkRowsStandInOneColumn() {
        velk::TestEnvironment t;
        // Test 2 passes before its row is made, so that row starts as a plain row, not a link.
        t.store.record(2, TestStatus::pass);
        velk::InsetGroupedList list;
        velk::ListSection* section = list.addSection(QStringLiteral("Rows"));
        auto* plain = section->addRow(new velk::ResultLine(*velk::catalogueTest(3), t.store));
        auto* open = section->addRow(new velk::TestRowLink(t.env, *velk::catalogueTest(1)));
        auto* passed = section->addRow(new velk::TestRowLink(t.env, *velk::catalogueTest(2)));
        list.resize(390, 600);
        list.show();
        // Lets the list lay out its rows before any position is read.
        QCoreApplication::processEvents();
        QVERIFY(open->isLinkEnabled());
        QVERIFY(!passed->isLinkEnabled());
        // Maps each chip's top-right corner into the list's coordinates, so the three rows are
        // compared on one horizontal axis.
        const auto chipEnd = [&](velk::ResultLine* line) {
            return line->chip()->mapTo(&list, line->chip()->rect().topRight()).x();
        };
        QCOMPARE(chipEnd(open->line()), chipEnd(plain));
        QCOMPARE(chipEnd(passed->line()), chipEnd(plain));
    }

    void routingSendsEveryCatalogueTestToItsScreen() {
        const QMap<ScreenId, QList<qint64>> expected{
            {ScreenId::Display, {1, 2, 3, 4, 5, 6, 7, 8, 76, 81}},
            {ScreenId::Camera, {16, 17, 18, 19, 20, 21, 22}},
            {ScreenId::Audio, {9, 10, 11, 12, 13, 14, 15, 71}},
            {ScreenId::Sensors, {33, 34, 35, 36, 37, 38, 41}},
            {ScreenId::Biometrics, {39, 40}},
            {ScreenId::Connectivity, {49, 50, 72}},
            {ScreenId::Power, {24, 26, 28, 30, 31, 32, 66, 67, 73, 79, 80}},
            {ScreenId::Condition, {58}},
            {ScreenId::CosmeticSecurity, {74, 75, 82}},
            {ScreenId::AutoTests, {23, 25, 27, 42, 43, 44, 45, 46, 47, 48, 51, 52, 54,
                                   55, 57, 59, 60, 61, 62, 63, 64, 65, 68, 70, 77, 78}},
        };
        QMap<ScreenId, QList<qint64>> routed;
        // Each catalogue test is grouped under the screen testScreen gives it. Each id list is
        // sorted so that catalogue order plays no part, and the QMap comparison also fails on a
        // screen that gets any test it should not.
        for (const velk::QTest& test : velk::catalogue())
            routed[velk::testScreen(test.id)].append(test.id);
        for (auto& ids : routed)
            std::sort(ids.begin(), ids.end());
        QCOMPARE(routed, expected);
        // Ids with no route, whether outside the catalogue like 29 or unknown like 1000, fall back
        // to AutoTests.
        QCOMPARE(velk::testScreen(29), ScreenId::AutoTests); // no catalogue row
        QCOMPARE(velk::testScreen(1000), ScreenId::AutoTests);
    }

    void rowIsALinkOnlyWhileTheTestNeedsAttention_data() {
        // -1 is never cast to TestStatus; it means that nothing is recorded.
        QTest::addColumn<int>("status"); // -1: no result
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("hint");
        // Open, failed, inconclusive and blocked tests stay links with a hint; passed,
        // not-applicable and unsupported ones are plain rows with a hidden, empty hint.
        QTest::newRow("open") << -1 << true << "Not done: tap to test";
        QTest::newRow("failed") << int(TestStatus::fail) << true << "Tap to test again";
        QTest::newRow("inconclusive") << int(TestStatus::inconclusive) << true << "Tap to test again";
        QTest::newRow("blocked") << int(TestStatus::blocked) << true << "Tap to test again";
        QTest::newRow("passed") << int(TestStatus::pass) << false << "";
        QTest::newRow("not applicable") << int(TestStatus::na) << false << "";
        QTest::newRow("unsupported") << int(TestStatus::unsupported) << false << "";
    }
    void rowIsALinkOnlyWhileTheTestNeedsAttention() {
        QFETCH(int, status);
        QFETCH(bool, link);
        QFETCH(QString, hint);
        velk::TestEnvironment t;
        velk::TestRowLink row(t.env, *velk::catalogueTest(11));
        // The result is recorded after the row exists, so the row has to follow changes in the
        // store rather than read the status once.
        if (status >= 0)
            t.store.record(11, TestStatus(status));
        QCOMPARE(row.isLinkEnabled(), link);
        // Visibility is checked relative to the row, since the row itself is never shown.
        QCOMPARE(row.hint()->isVisibleTo(&row), link);
        QCOMPARE(row.hint()->text(), hint);
    }

    void rowFollowsTheStoreAndLeadsToTheRoutedScreen() {
        velk::TestEnvironment t;
        // With namedPage as the screen factory, the pushed page's objectName, made of "screen-"
        // and the ScreenId number, tells which screen was routed to.
        t.env.makeScreen = velk::test::namedPage;
        // Test 58 passes before the row is made, so the row starts plain; by the routing above it
        // belongs to Condition.
        t.store.record(58, TestStatus::pass);
        auto* home = new velk::Page;
        velk::NavigationStack stack(home);
        auto* row = new velk::TestRowLink(t.env, *velk::catalogueTest(58), home);
        QVERIFY(!row->isLinkEnabled());

        t.store.record(58, TestStatus::fail); // failed elsewhere: the row becomes a link again
        QVERIFY(row->isLinkEnabled());
        row->click();
        // Depth 2 is the home page plus the one screen pushed by the click.
        QCOMPARE(stack.depth(), 2);
        QCOMPARE(stack.top()->objectName(), QStringLiteral("screen-%1").arg(int(ScreenId::Condition)));

        // Clearing every result leaves test 58 open again, so the row turns back into a link with
        // the not-done hint.
        t.store.resetAll();
        QVERIFY(row->isLinkEnabled());
        QCOMPARE(row->hint()->text(), QStringLiteral("Not done: tap to test"));
    }

    void testLinkLeadsAnywhereWhateverTheStatus() {
        velk::TestEnvironment t;
        t.store.record(17, TestStatus::pass);
        auto* home = new velk::Page;
        velk::NavigationStack stack(home);
        // Counts calls of the factory to show that a click builds the page once.
        int made = 0;
        auto* link = new velk::TestLink(
            t.env, *velk::catalogueTest(17),
            [&made] {
                ++made;
                return new velk::Page;
            },
            home);
        // Test 17 has passed, yet a TestLink is still a link, unlike a TestRowLink.
        QVERIFY(link->isLinkEnabled());
        link->click();
        QCOMPARE(made, 1);
        QCOMPARE(stack.depth(), 2);
    }
};

VELK_TEST_MAIN(TestTestLinks)
#include "TestTestLinks.moc"
