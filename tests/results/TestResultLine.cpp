/*
 * Checks velk::ResultLine, a list row that shows one catalogue test's title, a status chip and a
 * caption of value and observation, and that tracks a velk::ResultStore by itself. The tests drive
 * the store through record, clear and resetAll and check the chip and caption after each step.
 * They also check that a result saved by an earlier store shows in a new one, how rows lay out
 * inside an InsetGroupedList, and how resultRows and resultLine build rows from test ids.
 */
#include "results/Catalogue.h"
#include "results/ResultLine.h"
#include "results/ResultRows.h"
#include "results/ResultStore.h"
#include "results/StatusChip.h"
#include "support/FakePlatform.h"
#include "support/TestMain.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/Theme.h"

#include <QDir>
#include <memory>

using velk::TestMethod;
using velk::TestStatus;

class TestResultLine : public QObject {
    Q_OBJECT

private slots:
    // The row is never told to refresh; every change below must reach it through the store alone.
    void rowFollowsTheStoreByItself() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        const velk::QTest test = *velk::catalogueTest(4);
        velk::ResultLine line(test, store);
        line.show();
        // The title is "#" plus the id and the test name, shown as plain text.
        QCOMPARE(line.titleLabel()->text(), QStringLiteral("#4 ") + test.name);
        QCOMPARE(line.titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(line.chip()->text(), QStringLiteral("\u2014"));
        QVERIFY(!line.captionLabel()->isVisible());

        store.record(4, TestStatus::pass, QStringLiteral("96/96 cells"), {}, TestMethod::automated);
        QCOMPARE(line.chip()->text(), QStringLiteral("PASS"));
        QVERIFY(line.captionLabel()->isVisible());
        QCOMPARE(line.captionLabel()->text(), QStringLiteral("96/96 cells"));

        // A record without a method argument still updates the row. The caption joins value and
        // observation with a middle dot, and plain text keeps the markup visible as written.
        store.record(4, TestStatus::unsupported, QStringLiteral("v"), QStringLiteral("<i>seen</i>"));
        QCOMPARE(line.chip()->text(), QStringLiteral("UNSUPP"));
        QCOMPARE(line.captionLabel()->text(), QStringLiteral("v \u00B7 <i>seen</i>"));
        QCOMPARE(line.captionLabel()->textFormat(), Qt::PlainText);

        // A result for test 5 must not touch the row for test 4.
        store.record(5, TestStatus::fail, QStringLiteral("other test"));
        QCOMPARE(line.chip()->text(), QStringLiteral("UNSUPP"));

        store.record(4, TestStatus::blocked);
        QCOMPARE(line.chip()->text(), QStringLiteral("BLOCKED"));
        QVERIFY(!line.captionLabel()->isVisible()); // both empty: no caption

        store.clear(4);
        QCOMPARE(line.chip()->text(), QStringLiteral("\u2014"));
        QVERIFY(!line.captionLabel()->isVisible());

        store.record(4, TestStatus::fail, QStringLiteral("40/96 cells"));
        QCOMPARE(line.chip()->text(), QStringLiteral("FAIL"));
        // resetAll returns the row to the dash chip and hides the caption, just as clear does for
        // one id.
        store.resetAll();
        QCOMPARE(line.chip()->text(), QStringLiteral("\u2014"));
        QVERIFY(!line.captionLabel()->isVisible());
    }

    // The first store goes out of scope before the second one is built on the same fake platform,
    // so the row can only show the result through what the new store loads.
    void rowShowsAResultLoadedWithTheStore() {
        velk::FakePlatform fake;
        {
            velk::ResultStore earlier(fake.platform());
            earlier.record(65, TestStatus::inconclusive, {}, QStringLiteral("read by the PC"));
        }
        velk::ResultStore store(fake.platform());
        velk::ResultLine line(*velk::catalogueTest(65), store);
        line.show();
        QCOMPARE(line.chip()->text(), QStringLiteral("CHECK"));
        QCOMPARE(line.captionLabel()->text(), QStringLiteral("read by the PC"));
        QVERIFY(line.captionLabel()->isVisible());
    }

    void rowsInAList() {
        // The app style is applied so the grabbed image and the geometry match the real look.
        velk::applyAppStyle(*qApp);
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        store.record(65, TestStatus::pass, QStringLiteral("2556x1179 px"),
                     QStringLiteral("read from the OS"));
        store.record(64, TestStatus::fail, QStringLiteral("60 Hz"));
        velk::InsetGroupedList list;
        list.resize(390, 300);
        auto* section = list.addSection(QStringLiteral("Automatic (nothing to judge)"));
        auto* first = section->addRow(new velk::ResultLine(*velk::catalogueTest(65), store));
        section->addRow(new velk::ResultLine(*velk::catalogueTest(64), store));
        section->addRow(new velk::ResultLine(*velk::catalogueTest(1), store));
        list.show();
        // Processing events lets the list lay out its rows before the image is taken and the
        // geometry is read.
        QCoreApplication::processEvents();
        // The image is saved next to the test binary so the layout can be looked at by eye.
        list.grab().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("result-lines.png")));
        // The chip at the trailing edge, the caption under the title.
        QVERIFY(first->chip()->geometry().right() >= first->width() - 1);
        QVERIFY(first->captionLabel()->geometry().top() > first->titleLabel()->geometry().bottom());
    }
    void rowsOfAnIdListKeepItsOrderAndSkipUnknownIds() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        // 53 is not in the catalogue; the rest is out of catalogue order on purpose.
        const QList<velk::ResultLine*> rows = velk::resultRows({78, 51, 53, 54, 51}, store);
        QList<qint64> ids;
        for (velk::ResultLine* row : rows)
            ids << row->test().id;
        // The returned rows have no parent and are deleted by the caller.
        qDeleteAll(rows);
        QCOMPARE(ids, (QList<qint64>{78, 51, 54, 51}));
        // resultLine returns null for an id the catalogue lacks, and otherwise a row that the
        // caller owns.
        QCOMPARE(velk::resultLine(53, store), nullptr);
        std::unique_ptr<velk::ResultLine> line(velk::resultLine(55, store));
        QCOMPARE(line->test(), *velk::catalogueTest(55));
    }
};

VELK_TEST_MAIN(TestResultLine)
#include "TestResultLine.moc"
