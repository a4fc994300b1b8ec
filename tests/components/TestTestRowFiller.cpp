/*
 * Checks TestRowFiller, which fills ListSections with TestRowLink rows for the lists of tests it
 * is given; each check waits for isComplete before it reads any rows. A second setTests on the
 * same section must keep the existing rows that still stand in order, make the new ones and delete
 * the rest. A section deleted while it is being filled must not keep the other sections from
 * completing.
 */
#include "components/TestLinks.h"
#include "components/TestRowFiller.h"
#include "results/Catalogue.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/InsetGroupedList.h"
#include "ui/ListSection.h"

#include <QPointer>

// Test rows kept in line with lists of tests: all of them in the end, in order, and a change of
// a list touches only the rows that change.
namespace {

// Each id must be in the catalogue, since the result of catalogueTest is dereferenced as it comes.
QList<velk::QTest> tests(std::initializer_list<qint64> ids) {
    QList<velk::QTest> list;
    for (qint64 id : ids)
        list.append(*velk::catalogueTest(id));
    return list;
}

QList<qint64> rowIds(const velk::ListSection* section) {
    QList<qint64> ids;
    // A row that is not a TestRowLink counts as -1, so a stray row shows up in the comparison
    // instead of being skipped.
    for (QWidget* row : section->rows())
        ids.append(qobject_cast<velk::TestRowLink*>(row) ? static_cast<velk::TestRowLink*>(row)->test().id
                                                         : -1);
    return ids;
}

QList<qint64> ids(const QList<velk::QTest>& list) {
    QList<qint64> result;
    for (const velk::QTest& test : list)
        result.append(test.id);
    return result;
}

bool complete(const velk::TestRowFiller& filler) {
    // Gives false if the filler is still incomplete when waitUntil gives up, and the QVERIFY
    // around the call then fails.
    return velk::test::waitUntil([&filler] { return filler.isComplete(); });
}

} // namespace

class TestTestRowFiller : public QObject {
    Q_OBJECT

private slots:
    void everySectionGetsItsRowsInOrder() {
        velk::TestEnvironment t;
        velk::InsetGroupedList list;
        velk::TestRowFiller filler(t.env);
        QList<velk::ListSection*> sections;
        for (const QString& group : velk::catalogueGroups()) {
            sections.append(list.addSection(group));
            filler.setTests(sections.last(), velk::testsInGroup(group));
        }
        QVERIFY(complete(filler));
        for (velk::ListSection* section : std::as_const(sections))
            QCOMPARE(rowIds(section), ids(velk::testsInGroup(section->header())));
    }

    void changesTouchOnlyTheRowsThatChange_data() {
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<QList<qint64>>("after");
        QTest::newRow("one test leaves") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{1, 3, 4};
        QTest::newRow("one test comes back") << QList<qint64>{1, 3, 4} << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("first and last change") << QList<qint64>{1, 2, 3} << QList<qint64>{2, 3, 5};
        QTest::newRow("all go") << QList<qint64>{1, 2, 3} << QList<qint64>{};
        QTest::newRow("order changes") << QList<qint64>{1, 2, 3} << QList<qint64>{3, 1, 2};
    }
    void changesTouchOnlyTheRowsThatChange() {
        QFETCH(QList<qint64>, before);
        QFETCH(QList<qint64>, after);
        const auto testsOf = [](const QList<qint64>& list) {
            QList<velk::QTest> result;
            for (qint64 id : list)
                result.append(*velk::catalogueTest(id));
            return result;
        };
        velk::TestEnvironment t;
        velk::InsetGroupedList list;
        velk::ListSection* section = list.addSection();
        velk::TestRowFiller filler(t.env);
        filler.setTests(section, testsOf(before));
        QVERIFY(complete(filler));
        // QPointer turns null once its row is deleted, and the last loop relies on that.
        QHash<qint64, QPointer<QWidget>> rowsBefore;
        for (QWidget* row : section->rows())
            rowsBefore.insert(static_cast<velk::TestRowLink*>(row)->test().id, row);

        filler.setTests(section, testsOf(after));
        QVERIFY(complete(filler));
        QCOMPARE(rowIds(section), after);
        // A row kept in its order is the same row; the ones that went are deleted.
        qsizetype kept = 0;
        for (QWidget* row : section->rows()) {
            const qint64 id = static_cast<velk::TestRowLink*>(row)->test().id;
            // A kept row is the very widget from before, not a new row for the same test.
            kept += rowsBefore.value(id) == row ? 1 : 0;
        }
        // Kept: the earlier rows, in their order, that still stand in the new order.
        qsizetype inOrder = 0;
        // Walks the old order and counts each id whose new index lies past the last one counted;
        // ids that left give -1 and are never counted. For 1,2,3 becoming 3,1,2: 1 is at index 1
        // and counts, 2 is at 2 and counts, 3 is at 0, which is not past 2, so 2 rows are kept and
        // the row for 3 is made anew.
        for (qsizetype i = 0, last = -1; i < before.size(); ++i) {
            const qsizetype at = after.indexOf(before[i]);
            if (at > last) {
                ++inOrder;
                last = at;
            }
        }
        QCOMPARE(kept, inOrder);
        // Lets deferred deletions run before the pointers of removed rows are checked.
        velk::test::flushDeletes();
        for (qint64 id : before)
            if (!after.contains(id))
                QVERIFY(rowsBefore.value(id).isNull());
    }

    // A section that goes while its rows are still being made is left alone.
    void sectionGoingAwayMidwayStopsItsRows() {
        velk::TestEnvironment t;
        velk::InsetGroupedList list;
        velk::TestRowFiller filler(t.env);
        auto* going = list.addSection();
        auto* staying = list.addSection();
        // The going section is given the whole catalogue, so its rows are still being made when it
        // is deleted right afterwards.
        filler.setTests(going, velk::catalogue());
        filler.setTests(staying, tests({4, 5}));
        delete going;
        QVERIFY(complete(filler));
        // The other section still gets exactly its two rows.
        QCOMPARE(rowIds(staying), (QList<qint64>{4, 5}));
    }
};

VELK_TEST_MAIN(TestTestRowFiller)
#include "TestTestRowFiller.moc"
