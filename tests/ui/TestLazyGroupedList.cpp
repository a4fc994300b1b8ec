/*
 * Tests LazyGroupedList, a list whose rows are produced by a maker function called with a row
 * index. CountedRows counts the maker calls, so tests can show that rows are built only for what
 * is in view. rowText varies each row's length by its index, so measured heights differ from the
 * list's estimate. Each test sizes and shows the list and lets events run. It then checks rowRect
 * geometry, contentHeight, where widget rows are placed in the viewport, and how rows are measured
 * again after sections are hidden or the list is narrowed.
 */
#include "support/TestMain.h"
#include "ui/Button.h"
#include "ui/LazyGroupedList.h"
#include "ui/Theme.h"

#include <QFontMetrics>
#include <QScrollBar>

// The long list: rows are made only in sight, rows on screen stay put while others are measured,
// and widget rows follow their rows.
namespace {

// Rows of one to six lines in a pattern, so that rows seen later differ from the estimate.
QString rowText(qsizetype index) {
    // Adds index % 6 times twelve words. Row 6 is just "Row 6", row 7 gets 12 extra words and row
    // 5 gets 60, and the pattern repeats every six rows.
    return QStringLiteral("Row %1").arg(index) + QStringLiteral(" lorem").repeated(int(index % 6) * 12);
}

// Tests reset made between phases, so each count covers only the rows built in that phase.
struct CountedRows {
    qsizetype made = 0;

    // The returned maker increments this object's counter through the captured pointer.
    velk::LazyGroupedList::RowMaker maker() {
        return [this](qsizetype index) {
            ++made;
            // One footnote-font line in the label colour per row.
            return velk::ListRow{{{rowText(index), velk::textFont(velk::TextStyle::footnote),
                                   velk::color(velk::SystemColor::label)}}};
        };
    }
};

} // namespace

class TestLazyGroupedList : public QObject {
    Q_OBJECT

private slots:
    // Applied once for all tests, so the fonts and metrics used here are those of the app's style.
    void initTestCase() { velk::applyAppStyle(*qApp); }

    void makesOnlyTheRowsInSight() {
        velk::LazyGroupedList list;
        list.resize(390, 844);
        CountedRows rows;
        const int section = list.addSection(QStringLiteral("Many"));
        // With 100,000 rows, building them all would show at once in the count. The bound of 100
        // below is far more than an 844-pixel view can show.
        list.setRows(section, 100'000, rows.maker());
        list.show();
        QCoreApplication::processEvents();
        QVERIFY2(rows.made < 100, qPrintable(QString::number(rows.made)));
        // rowCount reports the full count even though most rows were never made.
        QCOMPARE(list.rowCount(section), 100'000);
        // row builds any row on demand, including one far off screen.
        QCOMPARE(list.row(section, 99'999).lines.first().text, rowText(99'999));

        // Reset, so only the rows built by the scroll below are counted.
        rows.made = 0;
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
        QCoreApplication::processEvents();
        // Scrolling to the middle builds some new rows, but again only those in sight.
        QVERIFY2(rows.made > 0 && rows.made < 100, qPrintable(QString::number(rows.made)));
    }

    // Scrolled into rows not seen before, upwards: they turn out taller or shorter than the
    // estimate, and the row that was on screen moves exactly as far as the list was scrolled.
    void rowsOnScreenStayPutWhileOthersAreMeasured() {
        velk::LazyGroupedList list;
        list.resize(390, 844);
        CountedRows rows;
        const int section = list.addSection();
        list.setRows(section, 10'000, rows.maker());
        list.show();
        // scrollToRow puts the row at the top of the view, so its top is 0.
        list.scrollToRow(section, 5'000);
        QCoreApplication::processEvents();
        const int before = list.rowRect(section, 5'000).top();
        QCOMPARE(before, 0);
        for (int step = 1; step <= 20; ++step) {
            // Scrolls up 30 pixels per step into rows never measured. As their real heights
            // replace the estimate, the list must keep row 5,000 moving exactly 30 pixels per
            // step; after step 20 its top is at 600.
            list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() - 30);
            QCoreApplication::processEvents();
            QCOMPARE(list.rowRect(section, 5'000).top(), before + 30 * step);
        }
        // Rows seen and rows not seen yet follow one another without a gap.
        for (qsizetype row = 4'900; row < 5'100; ++row) {
            // These rows include both measured and estimated ones. bottom() + 1 is used because
            // QRect's bottom is top + height - 1.
            const QRect above = list.rowRect(section, row);
            QCOMPARE(above.bottom() + 1, list.rowRect(section, row + 1).top());
        }
    }

    void widgetRowIsPlacedOnlyWhileInSight() {
        velk::LazyGroupedList list;
        list.resize(390, 844);
        // The button is parented to the list at first and is placed into its single row below.
        auto* button = new velk::Button(QStringLiteral("Open"), velk::ButtonStyle::borderedProminent, &list);
        CountedRows rows;
        const int top = list.addSection();
        // A row with no text lines and only a widget.
        list.setRows(top, 1, [button](qsizetype) { return velk::ListRow{{}, button}; });
        const int below = list.addSection(QStringLiteral("Below"));
        list.setRows(below, 1'000, rows.maker());
        list.show();
        QCoreApplication::processEvents();
        QVERIFY(button->isVisible());
        // The list moves the widget into its viewport, so it scrolls with the rows.
        QCOMPARE(button->parentWidget(), list.viewport());
        const QRect row = list.rowRect(top, 0);
        QVERIFY(row.contains(button->geometry()));
        QCOMPARE(button->width(), button->sizeHint().width()); // at the leading edge, not stretched

        // Row 500 of the lower section at the top pushes the first section out of view. The button
        // is then hidden, not just clipped.
        list.scrollToRow(below, 500);
        QCoreApplication::processEvents();
        QVERIFY(!button->isVisible());
        list.verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        QVERIFY(button->isVisible());
        // The row was measured at scroll position 0, so the coordinates still hold. The
        // intersection leaves the geometry unchanged only if the button lies within the row less a
        // 16-pixel leading margin.
        QCOMPARE(button->geometry(), row.adjusted(16, 0, 0, 0).intersected(button->geometry()));
    }

    void hiddenSectionsTakeNoRoom() {
        velk::LazyGroupedList list;
        list.resize(390, 844);
        CountedRows rows;
        const int first = list.addSection(QStringLiteral("First"));
        list.setRows(first, 2, rows.maker());
        const int middle = list.addSection(QStringLiteral("Middle"));
        list.setRows(middle, 3, rows.maker());
        const int last = list.addSection(QStringLiteral("Last"));
        list.setRows(last, 1, rows.maker());
        list.show();
        QCoreApplication::processEvents();
        const int withMiddle = list.rowRect(last, 0).top();
        // contentHeight is a 64-bit value, because the list may hold many rows.
        const qint64 height = list.contentHeight();

        list.setSectionShown(middle, false);
        QCoreApplication::processEvents();
        // How far the last row moves up is the middle section's whole height, header included.
        const int middleHeight = withMiddle - list.rowRect(last, 0).top();
        // More than three 44-pixel rows, because its header also counts.
        QVERIFY(middleHeight > 3 * 44);
        // The content shrinks by exactly that amount, so a hidden section takes no room.
        QCOMPARE(list.contentHeight(), height - middleHeight);

        // Shown without rows: its header alone.
        list.setSectionShown(middle, true);
        // Zero rows and an empty maker; no row is ever requested from it.
        list.setRows(middle, 0, {});
        QCoreApplication::processEvents();
        QVERIFY(list.rowRect(last, 0).top() > withMiddle - middleHeight);
        // The empty section still takes some room for its header, but less than its header plus
        // the three rows did.
        QVERIFY(list.rowRect(last, 0).top() < withMiddle - 3 * 44);
    }

    // As in a label: a line feed starts a new line, and lines of a row stand one under the other.
    void rowsAreAsTallAsTheirLines() {
        velk::LazyGroupedList list;
        list.resize(390, 844);
        const QFont font = velk::textFont(velk::TextStyle::body);
        const QColor colour = velk::color(velk::SystemColor::label);
        // One line; one text split by a line feed; and two separate line entries.
        const QList<velk::ListRow> rows{
            {{{QStringLiteral("one line"), font, colour}}},
            {{{QStringLiteral("two\nlines"), font, colour}}},
            {{{QStringLiteral("two"), font, colour}, {QStringLiteral("lines"), font, colour}}},
        };
        const int section = list.addSection();
        list.setRows(section, rows.size(), [&rows](qsizetype index) { return rows[index]; });
        list.show();
        QCoreApplication::processEvents();
        const int lineHeight = QFontMetrics(font).height();
        // A single-line row is 44 pixels tall.
        QCOMPARE(list.rowRect(section, 0).height(), 44);
        // Two lines plus 22 pixels of room around them.
        QVERIFY(list.rowRect(section, 1).height() >= 22 + 2 * lineHeight);
        // Two separate line entries come out 3 pixels taller than one text with a line feed.
        QCOMPARE(list.rowRect(section, 2).height(), list.rowRect(section, 1).height() + 3);
    }

    void rowsCanBeMeasuredBeforeTheListIsShown() {
        velk::LazyGroupedList list;
        CountedRows rows;
        const int section = list.addSection(QStringLiteral("Early"));
        list.setRows(section, 5, rows.maker());
        // Rows can be measured and placed before any show or resize.
        QCOMPARE(list.rowRect(section, 3).bottom() + 1, list.rowRect(section, 4).top());
    }

    void narrowerListMeasuresItsRowsAgain() {
        velk::LazyGroupedList list;
        list.resize(390, 844);
        CountedRows rows;
        const int section = list.addSection();
        list.setRows(section, 10, rows.maker());
        list.show();
        QCoreApplication::processEvents();
        // Row 5 carries 60 extra words (5 % 6 = 5), so it wraps onto more lines when the list is
        // 250 pixels wide.
        const int wide = list.rowRect(section, 5).height();
        list.resize(250, 844);
        QCoreApplication::processEvents();
        QVERIFY2(list.rowRect(section, 5).height() > wide, qPrintable(QString::number(wide)));
    }
};

VELK_TEST_MAIN(TestLazyGroupedList)
#include "TestLazyGroupedList.moc"
