/*
 * Exercises the touch-grid display test. It covers the geometry that maps a point to a cell, the
 * full-grid and border-ring target sets, the count, value, observation and banner texts, and the
 * single recording of a pass or fail into the result store. Model tests build a TouchGrid directly
 * over a TestEnvironment's store and fake clock. Widget tests show a TouchGridView, drive it with
 * synthetic touch and mouse events, and find its counter label, result banner and Quit/Done
 * buttons by type, object name or text. One touchscreen device serves the whole test case; the
 * no-touchscreen test removes it and then recreates it.
 */
#include "components/FullScreenButton.h"
#include "components/ResultBanner.h"
#include "display/TouchGrid.h"
#include "display/TouchGridView.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Page.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <limits>
#include <memory>

using velk::TestMethod;
using velk::TestStatus;

namespace {

// 50 x 50 points per cell in both modes: 12 x 8 below the 52-point header, 11 x 7 with none.
const QSizeF gridSize(400, 52 + 12 * 50);
const QSizeF ringSize(350, 11 * 50);
// Whole-window size for a full-grid TouchGridView, 400 x 652. The widget tests size the view to
// this so that centres computed with gridSize land on the same cells in view coordinates.
const QSize gridWindow = gridSize.toSize();

velk::TouchGrid fullGrid(velk::TestEnvironment& t) {
    // Test id 4, 12 rows by 8 columns, with every cell a target. The view tests build the same
    // grid with the same arguments, so they also record under id 4.
    return velk::TouchGrid(t.store, t.fake.clock, 4, 12, 8, false);
}

velk::TouchGrid borderRing(velk::TestEnvironment& t) {
    // Test id 6, 11 rows by 7 columns, where only the outer ring of cells counts as a target.
    return velk::TouchGrid(t.store, t.fake.clock, 6, 11, 7, true);
}

// The centre of a cell in a screen of `size`.
QPointF centre(const velk::TouchGrid& grid, int index, QSizeF size) {
    // Flat indexes are row-major: with 8 columns, index 9 is row 1, column 1. The rectangle comes
    // from the grid's own cellRect, so expected points follow the grid's geometry rather than a
    // copy of it.
    return grid.cellRect(index / grid.cols(), index % grid.cols(), size).center();
}

// Turns flat indexes first..last (inclusive) into 1-based "row,col" labels the way the dead-cell
// texts print them. With 8 columns, index 10 becomes "2,3", or "(2,3)" when bracketed.
QStringList cellList(int first, int last, int cols, bool bracketed) {
    QStringList cells;
    for (int index = first; index <= last; ++index) {
        const QString cell = QString::number(index / cols + 1) + u',' + QString::number(index % cols + 1);
        cells.append(bracketed ? u'(' + cell + u')' : cell);
    }
    return cells;
}

QWidget* canvasOf(QWidget* view) {
    // findChild yields nullptr when no widget carries this object name.
    return view->findChild<QWidget*>(QStringLiteral("touchGridCanvas"));
}

void mouse(QWidget* canvas, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    // Qt reports no button for a move, while `held` carries the buttons still down. A drag is
    // therefore a press with Left, a move with Left held, and a release with none held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, canvas->mapToGlobal(at), button, held, Qt::NoModifier);
    // sendEvent delivers synchronously, so the canvas has handled the event by the time this
    // returns.
    QApplication::sendEvent(canvas, &event);
}

// One finger down and up at `at` (in `widget`'s coordinates).
void tapWith(QPointingDevice* device, QWidget* widget, QPointF at) {
    // Each QTest::touchEvent sequence is committed when its temporary is destroyed at the end of
    // the statement. Press and release therefore arrive as two separate touch events for point id
    // 0, and toPoint rounds the position to whole pixels.
    QTest::touchEvent(widget, device).press(0, at.toPoint());
    QTest::touchEvent(widget, device).release(0, at.toPoint());
}

velk::Button* findButton(QWidget* root, const QString& text) {
    // The isVisible check skips hidden buttons that share the text, and the first visible match in
    // child order wins. Returns null if none is shown.
    for (auto* button : root->findChildren<velk::Button*>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

} // namespace

class TestTouchGrid : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        velk::applyAppStyle(*qApp);
        // createTouchDevice registers a touchscreen with Qt; keeping it in m_touchScreen lets
        // every test synthesize touches from it.
        m_touchScreen.reset(QTest::createTouchDevice());
    }

    void hitRuleCreditsOnlyPointsInsideTheTargets_data() {
        QTest::addColumn<bool>("ring");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("cell"); // -1: none
        const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
        // The NaN and infinity rows require non-finite coordinates to map to no cell at all.
        const qreal inf = std::numeric_limits<qreal>::infinity();
        QTest::newRow("first cell's top-left corner") << false << gridSize << QPointF(0, 52) << 0;
        // Cells are half-open. Row 0 covers y from 52 up to but not including 102, so 101.99 is
        // still cell 0 and y = 102 starts index 8 (row 1, column 0).
        QTest::newRow("first cell's last point") << false << gridSize << QPointF(49.99, 101.99) << 0;
        QTest::newRow("next column starts at the edge") << false << gridSize << QPointF(50, 52) << 1;
        QTest::newRow("next row starts at the edge") << false << gridSize << QPointF(0, 102) << 8;
        // 95 = 11 * 8 + 7, the bottom-right cell.
        QTest::newRow("last cell") << false << gridSize << QPointF(399.99, 651.99) << 95;
        QTest::newRow("header band just above row 0") << false << gridSize << QPointF(10, 51.99) << -1;
        QTest::newRow("header band a cell above row 0") << false << gridSize << QPointF(10, 5) << -1;
        QTest::newRow("just left of column 0") << false << gridSize << QPointF(-0.01, 60) << -1;
        // x = 400 equals the width, so the right edge itself belongs to no cell; the same holds
        // for y = 652 at the bottom.
        QTest::newRow("right edge") << false << gridSize << QPointF(400, 60) << -1;
        QTest::newRow("bottom edge") << false << gridSize << QPointF(10, 652) << -1;
        QTest::newRow("far outside") << false << gridSize << QPointF(1e300, -1e300) << -1;
        QTest::newRow("x not a number") << false << gridSize << QPointF(nan, 60) << -1;
        QTest::newRow("y infinite") << false << gridSize << QPointF(10, inf) << -1;
        // A height of 52 leaves no room for any row below the header, so no point can be credited.
        QTest::newRow("no room below the header") << false << QSizeF(400, 52) << QPointF(10, 52) << -1;
        QTest::newRow("shorter than the header") << false << QSizeF(400, 40) << QPointF(10, 45) << -1;
        QTest::newRow("no width") << false << QSizeF(0, 652) << QPointF(0, 60) << -1;
        QTest::newRow("ring corner") << true << ringSize << QPointF(0, 0) << 0;
        // Row 5, column 6 of the 7-column ring gives index 41.
        QTest::newRow("ring right column") << true << ringSize << QPointF(349.99, 275) << 5 * 7 + 6;
        // Row 10, column 3 gives index 73.
        QTest::newRow("ring bottom row") << true << ringSize << QPointF(175, 549.99) << 10 * 7 + 3;
        // (50, 50) is row 1, column 1. It lies inside the grid but in the ring's hole, so it is
        // not a target.
        QTest::newRow("ring inner cell next to the border") << true << ringSize << QPointF(50, 50) << -1;
        QTest::newRow("ring centre") << true << ringSize << QPointF(175, 275) << -1;
        QTest::newRow("just above the ring") << true << ringSize << QPointF(10, -0.01) << -1;
    }

    void hitRuleCreditsOnlyPointsInsideTheTargets() {
        QFETCH(bool, ring);
        QFETCH(QSizeF, size);
        QFETCH(QPointF, point);
        QFETCH(int, cell);
        velk::TestEnvironment t;
        velk::TouchGrid grid = ring ? borderRing(t) : fullGrid(t);
        // cellAt answers nullopt for a point that hits no target; the table's -1 is mapped to
        // nullopt here.
        QCOMPARE(grid.cellAt(point, size), cell < 0 ? std::nullopt : std::optional(cell));

        // touchCell must agree with cellAt, adding one cell for a hit and none for a miss.
        grid.touchCell(point, size);
        QCOMPARE(int(grid.touched().size()), cell < 0 ? 0 : 1);
    }

    void targetsAreTheWholeGridOrItsBorderRing() {
        velk::TestEnvironment t;
        QList<int> all;
        for (int index = 0; index < 96; ++index)
            all.append(index);
        // The full grid's targets are every index 0..95, in ascending order.
        QCOMPARE(fullGrid(t).targetCells(), all);

        const velk::TouchGrid ring = borderRing(t);
        const QList<int> targets = ring.targetCells();
        // Two full rows of 7 plus 9 middle rows with two edge cells each gives 14 + 18 = 32.
        QCOMPARE(targets.size(), 32);
        QCOMPARE(ring.targetCount(), 32);
        QVERIFY(std::is_sorted(targets.begin(), targets.end()));
        for (int row = 0; row < 11; ++row)
            for (int col = 0; col < 7; ++col) {
                const bool border = row == 0 || row == 10 || col == 0 || col == 6;
                QCOMPARE(targets.contains(row * 7 + col), border);
            }
        // An inner cell is never drawn.
        QVERIFY(!ring.isTarget(1, 1));
    }

    void textsFollowTheTouchedCells() {
        velk::TestEnvironment t;
        velk::TouchGrid grid = fullGrid(t);
        QCOMPARE(grid.countText(), QStringLiteral("0/96 cells"));
        QCOMPARE(grid.bannerText(), QString());
        for (int index = 0; index < 10; ++index) {
            grid.touchCell(centre(grid, index, gridSize), gridSize);
            // Repeating the touch must not count twice, so the total below stays 10.
            grid.touchCell(centre(grid, index, gridSize), gridSize); // once per cell
        }
        QCOMPARE(grid.countText(), QStringLiteral("10/96 cells"));
        QCOMPARE(grid.valueText(), QStringLiteral("10/96 cells (12x8 grid)"));
        // The observation names the first 12 untouched cells in row-major order, unbracketed:
        // indexes 10 through 21, that is "2,3" to "3,6".
        QCOMPARE(grid.observationText(),
                 QStringLiteral("dead cells (row,col): ") + cellList(10, 21, 8, false).join(u' '));

        velk::TouchGrid ring = borderRing(t);
        // The ring labels its count as border cells and counts only its 32 targets.
        QCOMPARE(ring.countText(), QStringLiteral("0/32 border cells"));
        ring.touchCell(centre(ring, 0, ringSize), ringSize);
        QCOMPARE(ring.countText(), QStringLiteral("1/32 border cells"));
    }

    void touchingEveryCellRecordsPassOnce() {
        velk::TestEnvironment t;
        velk::TouchGrid grid = fullGrid(t);
        QSignalSpy recorded(&t.store, &velk::ResultStore::resultChanged);
        // The grid was made at clock 0, so 7.9 s pass before any touch. The observation below
        // reports this as 7 s, so partial seconds are dropped.
        t.fake.clock.advance(7'900);
        // The touch on the last target completes the grid and records the pass; no finish call is
        // needed.
        for (int index : grid.targetCells())
            grid.touchCell(centre(grid, index, gridSize), gridSize);

        QCOMPARE(grid.finished(), std::optional(true));
        QVERIFY(t.store.hasRun(4));
        const std::optional<velk::TestResult> result = t.store.result(4);
        QVERIFY(result);
        QCOMPARE(result->status, TestStatus::pass);
        QCOMPARE(result->value, QStringLiteral("96/96 cells (12x8 grid)"));
        QCOMPARE(result->observation, QStringLiteral("every cell responded in 7 s"));
        QCOMPARE(result->method, TestMethod::automated);
        QCOMPARE(grid.bannerText(), QStringLiteral("TEST COMPLETE\nPASS: all 96 cells responded"));
        // The spy must see exactly one store change for the whole run.
        QCOMPARE(recorded.count(), 1);

        // Quit, a second finish and more touches change nothing.
        t.fake.clock.advance(5'000);
        // The 5 s advance would give any rewrite a new timestamp. Comparing against the earlier
        // copy of result(4) therefore proves that a quit, a second finish and a late touch leave
        // the stored pass untouched.
        grid.finish(false);
        grid.finish(true);
        grid.touchCell(centre(grid, 0, gridSize), gridSize);
        QCOMPARE(recorded.count(), 1);
        QCOMPARE(t.store.result(4), result);
        QCOMPARE(grid.finished(), std::optional(true));
    }

    void quitRecordsTheDeadCells() {
        velk::TestEnvironment t;
        velk::TouchGrid grid = fullGrid(t);
        // Quitting with nothing touched fails the test and records it at once.
        grid.finish(false);
        const std::optional<velk::TestResult> result = t.store.result(4);
        QVERIFY(result);
        QCOMPARE(result->status, TestStatus::fail);
        QCOMPARE(result->value, QStringLiteral("0/96 cells (12x8 grid)"));
        QCOMPARE(result->observation,
                 QStringLiteral("dead cells (row,col): 1,1 1,2 1,3 1,4 1,5 1,6 1,7 1,8 2,1 2,2 2,3 2,4"));
        QCOMPARE(result->method, TestMethod::automated);
        QVERIFY(t.store.hasRun(4));
        QCOMPARE(grid.bannerText(), QStringLiteral("FAIL\n96 cell(s) did not respond"));
        // The on-screen list is longer than the stored observation: it holds 20 bracketed cells
        // (indexes 0..19) against 12 in the record, and ends at row 3, column 4.
        QCOMPARE(grid.deadCellsText(),
                 QStringLiteral("Dead cells (row,col): ") + cellList(0, 19, 8, true).join(u' '));
        QVERIFY(grid.deadCellsText().endsWith(QStringLiteral("(3,4)")));

        // The ring with only its top row left.
        velk::TouchGrid ring = borderRing(t);
        // Touches every border cell except indexes 0..6, the ring's top row, which leaves 7 cells
        // dead.
        for (int index : ring.targetCells())
            if (index >= 7)
                ring.touchCell(centre(ring, index, ringSize), ringSize);
        ring.finish(false);
        // The same store as the full grid, but under id 6, so the two results do not overwrite
        // each other.
        QCOMPARE(t.store.result(6)->value, QStringLiteral("25/32 cells (border ring)"));
        QCOMPARE(t.store.result(6)->observation,
                 QStringLiteral("dead cells (row,col): 1,1 1,2 1,3 1,4 1,5 1,6 1,7"));
        QCOMPARE(ring.bannerText(), QStringLiteral("FAIL\n7 cell(s) did not respond"));
        QCOMPARE(ring.deadCellsText(),
                 QStringLiteral("Dead cells (row,col): (1,1) (1,2) (1,3) (1,4) (1,5) (1,6) (1,7)"));
    }

    void touchEventsCreditEveryPoint() {
        velk::TestEnvironment t;
        int closes = 0;
        // Counts calls to dismissTest, which the view uses to close itself.
        t.env.dismissTest = [&] { ++closes; };
        velk::TouchGridView view(t.env, 4, 12, 8, false);
        view.resize(gridWindow);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const velk::TouchGrid& grid = view.grid();
        QPointingDevice* device = m_touchScreen.get();
        // Cell centres in view coordinates. The view is sized to gridWindow, so gridSize geometry
        // applies to touches sent to the view.
        auto at = [&](int index) { return centre(grid, index, gridSize).toPoint(); };

        // Two fingers landing in one event, one moving, both lifting.
        QTest::touchEvent(&view, device).press(0, at(0)).press(1, at(9));
        // Each point is credited where it lands on press and on every move, while a stationary
        // point adds nothing. Finger 0 passes cells 0, 1 and 2, and finger 1 passes 9 and 17.
        QTest::touchEvent(&view, device).move(0, at(1)).stationary(1);
        QTest::touchEvent(&view, device).move(0, at(2)).move(1, at(17));
        QTest::touchEvent(&view, device).release(0, at(2)).release(1, at(17));
        QCOMPARE(grid.touched(), (std::set<int>{0, 1, 2, 9, 17}));
        // The first Label in the view is the counter, which is refreshed on each credited touch.
        QVERIFY(view.findChild<velk::Label*>()->text() == QStringLiteral("5/96 cells"));

        // A cancelled touch credits nothing more; the next one counts again.
        QTest::touchEvent(&view, device).press(0, at(30));
        // The cancel goes straight to the canvas. Cell 30 was already credited by the press, and
        // the cancelled finger is never released.
        QTouchEvent cancel(QEvent::TouchCancel, device);
        QApplication::sendEvent(canvasOf(&view), &cancel);
        // A new press with the same point id after a cancel is credited normally.
        QTest::touchEvent(&view, device).press(0, at(40));
        QTest::touchEvent(&view, device).release(0, at(40));
        QCOMPARE(grid.touched(), (std::set<int>{0, 1, 2, 9, 17, 30, 40}));

        // The header band takes no cell.
        QTest::touchEvent(&view, device).press(0, QPoint(100, 20));
        // Point (100, 20) lies in the 52-point header band above row 0.
        QTest::touchEvent(&view, device).release(0, QPoint(100, 20));
        QCOMPARE(grid.touched().size(), std::size_t(7));

        // A finger on "Quit", then on "Done", presses them.
        const auto press = [&](const QString& title) {
            velk::Button* button = findButton(&view, title);
            QVERIFY(button);
            // The button's centre in view coordinates, so the touch is routed through the view
            // like any finger.
            const QPoint centre = button->mapTo(&view, button->rect().center());
            QTest::touchEvent(&view, device).press(0, centre);
            QTest::touchEvent(&view, device).release(0, centre);
        };
        press(QStringLiteral("Quit"));
        // Touching Quit records the fail with the 7 credited cells but does not close the view;
        // only Done calls dismissTest.
        QCOMPARE(t.store.status(4), std::optional(TestStatus::fail));
        QCOMPARE(t.store.result(4)->value, QStringLiteral("7/96 cells (12x8 grid)"));
        press(QStringLiteral("Done"));
        QCOMPARE(closes, 1);
    }

    void onlyTouchscreenPointsCredit_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("credits");
        QTest::newRow("a finger on the touchscreen") << "touchscreen" << true;
        QTest::newRow("fingers on a touchpad") << "touchpad" << false;
        QTest::newRow("a mouse drag") << "mouse" << false;
        QTest::newRow("a mouse press made from a touch") << "mouse from touch" << false;
    }

    void onlyTouchscreenPointsCredit() {
        QFETCH(QString, input);
        QFETCH(bool, credits);
        velk::TestEnvironment t;
        velk::TouchGridView view(t.env, 6, 11, 7, true);
        view.resize(ringSize.toSize());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget* canvas = canvasOf(&view);
        QVERIFY(canvas);
        const velk::TouchGrid& grid = view.grid();
        // A separate touchpad device, deleted at the end of each data row.
        std::unique_ptr<QPointingDevice> touchpad(
            QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad));

        // Every border cell, one after the other, then a drag along the top row.
        for (int index : grid.targetCells()) {
            const QPointF at = centre(grid, index, ringSize);
            if (input == QLatin1String("touchscreen")) {
                tapWith(m_touchScreen.get(), canvas, at);
            } else if (input == QLatin1String("touchpad")) {
                tapWith(touchpad.get(), canvas, at);
            } else if (input == QLatin1String("mouse")) {
                mouse(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton);
                mouse(canvas, QEvent::MouseMove, at + QPointF(1, 1), Qt::LeftButton);
                mouse(canvas, QEvent::MouseButtonRelease, at, Qt::NoButton);
            } else {
                // A press flagged as synthesized by Qt whose device is the touchscreen. It must
                // not credit a cell even though it comes from a touch device.
                QMouseEvent press(QEvent::MouseButtonPress, at, at, canvas->mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier, Qt::MouseEventSynthesizedByQt,
                                  m_touchScreen.get());
                QApplication::sendEvent(canvas, &press);
            }
        }
        // No crediting input may touch a cell, finish the grid or create any store entry for id 6.
        if (!credits) {
            QVERIFY(grid.touched().empty());
            // finished() stays empty until the grid ends, so the negation checks that it never
            // ended.
            QVERIFY(!grid.finished());
            QVERIFY(!t.store.result(6));
            QVERIFY(!t.store.hasRun(6));
            QCOMPARE(view.findChild<velk::Label*>()->text(), QStringLiteral("0/32 border cells"));
            return;
        }
        // Tapping all 32 border cells is enough to finish the ring with a pass and show the good
        // banner.
        QCOMPARE(t.store.status(6), std::optional(TestStatus::pass));
        QCOMPARE(t.store.result(6)->value, QStringLiteral("32/32 cells (border ring)"));
        auto* banner = view.findChild<velk::ResultBanner*>();
        QVERIFY(banner && banner->isVisible());
        QVERIFY(banner->isGood());
        QCOMPARE(banner->text(), QStringLiteral("TEST COMPLETE\nPASS: all 32 cells responded"));
    }

    void withoutATouchscreenQuitRecordsNothing_data() {
        QTest::addColumn<bool>("ring");
        QTest::newRow("full grid") << false;
        QTest::newRow("border ring") << true;
    }

    void withoutATouchscreenQuitRecordsNothing() {
        QFETCH(bool, ring);
        m_touchScreen.reset(); // Qt lists no touchscreen now
        // The guard is declared before t and view, so it runs after both are destroyed. It also
        // runs when a failed check returns early, so later tests get their device back.
        const auto restore = qScopeGuard([this] { m_touchScreen.reset(QTest::createTouchDevice()); });
        velk::TestEnvironment t;
        int closes = 0;
        t.env.dismissTest = [&] { ++closes; };
        auto view =
            std::make_unique<velk::TouchGridView>(t.env, ring ? 6 : 4, ring ? 11 : 12, ring ? 7 : 8, ring);
        view->resize(ring ? ringSize.toSize() : gridWindow);
        view->show();
        QStringList texts;
        for (auto* label : view->findChildren<velk::Label*>())
            if (label->isVisible())
                texts.append(label->text());
        // With no touchscreen, the notice is the only visible label.
        QCOMPARE(texts, QStringList{QStringLiteral("No touchscreen found on this device.")});

        // The mouse over every cell credits nothing; Quit closes with no verdict and no dead cells:
        // the card offers N/A or a failure for the missing touchscreen.
        QWidget* canvas = canvasOf(view.get());
        // Centres come from the canvas's own size; mouse presses there must credit nothing.
        for (int index : view->grid().targetCells())
            mouse(canvas, QEvent::MouseButtonPress, centre(view->grid(), index, QSizeF(canvas->size())),
                  Qt::LeftButton);
        QVERIFY(view->grid().touched().empty());
        // With no touchscreen, Quit closes at once without Done, and neither a result nor a banner
        // is made.
        QTest::mouseClick(findButton(view.get(), QStringLiteral("Quit")), Qt::LeftButton);
        QCOMPARE(closes, 1);
        QVERIFY(!t.store.result(ring ? 6 : 4));
        QVERIFY(!t.store.hasRun(ring ? 6 : 4));
        QVERIFY(!view->findChild<velk::ResultBanner*>());
    }

    void quitShowsTheFailAndDoneCloses() {
        velk::TestEnvironment t;
        int closes = 0;
        t.env.dismissTest = [&] { ++closes; };
        velk::TouchGridView view(t.env, 4, 12, 8, false);
        view.resize(gridWindow);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy recorded(&t.store, &velk::ResultStore::resultChanged);
        QWidget* canvas = canvasOf(&view);
        // (25, 77) is in row 0, column 0, just below the header, so cell 0 is credited.
        tapWith(m_touchScreen.get(), canvas, QPointF(25, 77));

        velk::Button* quit = findButton(&view, QStringLiteral("Quit"));
        QVERIFY(quit);
        QTest::mouseClick(quit, Qt::LeftButton);
        QCOMPARE(recorded.count(), 1);
        QCOMPARE(t.store.status(4), std::optional(TestStatus::fail));
        QCOMPARE(t.store.result(4)->value, QStringLiteral("1/96 cells (12x8 grid)"));
        // With a touchscreen present, Quit shows the result layer instead of closing.
        QCOMPARE(closes, 0);

        auto* banner = view.findChild<velk::ResultBanner*>();
        QVERIFY(banner && banner->isVisible());
        QVERIFY(!banner->isGood());
        QCOMPARE(banner->text(), QStringLiteral("FAIL\n95 cell(s) did not respond"));
        QWidget* layer = view.findChild<QWidget*>(QStringLiteral("touchGridResult"));
        // The result layer covers the whole view.
        QCOMPARE(layer->geometry(), view.rect());
        bool listed = false;
        // Cell 0 was touched, so the listed dead cells are the first 20 untouched ones, indexes
        // 1..20.
        for (auto* label : layer->findChildren<velk::Label*>())
            listed |= label->text() ==
                      QStringLiteral("Dead cells (row,col): ") + cellList(1, 20, 8, true).join(u' ');
        QVERIFY(listed);

        // Only "Done" still reacts, and each press only closes.
        QTest::mouseClick(quit, Qt::LeftButton);
        // (75, 77) is cell 1. Once the result is shown, touches no longer credit, so the count
        // stays 1.
        tapWith(m_touchScreen.get(), canvas, QPointF(75, 77));
        QCOMPARE(view.grid().touched().size(), std::size_t(1));
        velk::Button* done = findButton(&view, QStringLiteral("Done"));
        QVERIFY(done);
        QTest::mouseClick(done, Qt::LeftButton);
        QCOMPARE(closes, 1);
        QCOMPARE(recorded.count(), 1);
    }

    void presentedGridKeepsTheDisplayAwakeAndRecordsAgainEachTime() {
        velk::TestEnvironment t;
        t.fake.idleTimer.disabled = true; // whatever it was before, it is on after the test
        velk::Page page;
        auto* column = new QVBoxLayout(&page);
        // QPointer goes null if the view is deleted. It is reassigned on each click, so it always
        // tracks the newest view.
        QPointer<velk::TouchGridView> latest;
        auto* button = new velk::FullScreenButton(
            t.env, QStringLiteral("Touch grid"), [&](const velk::Environment& env) {
                // The factory runs on each click and builds a fresh TouchGridView with no touched
                // cells.
                return latest = new velk::TouchGridView(env, 4, 12, 8, false);
            });
        column->addWidget(button);
        page.resize(gridWindow);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        button->click();
        QVERIFY(latest && latest->isVisible());
        // Presenting the grid disables the idle timer.
        QVERIFY(t.fake.idleTimer.disabled);
        QTest::mouseClick(findButton(latest, QStringLiteral("Quit")), Qt::LeftButton);
        // The first record's timestamp, kept to show that the later pass is a new record.
        const qint64 firstStamp = t.store.result(4)->ts;
        QTest::mouseClick(findButton(latest, QStringLiteral("Done")), Qt::LeftButton);
        QVERIFY(!button->isPresented());
        // Done dismisses the view and turns the idle timer back on.
        QVERIFY(!t.fake.idleTimer.disabled);

        // A fresh run; its pass replaces the fail, and counts its seconds from being shown.
        t.fake.clock.advance(60'000);
        // The 60 s gap before this click must not count: tapping 3 s after the view is shown
        // yields "3 s".
        button->click();
        QVERIFY(latest && latest->grid().touched().empty());
        QVERIFY(t.fake.idleTimer.disabled);
        t.fake.clock.advance(3'000);
        QWidget* canvas = canvasOf(latest);
        // The taps use centres computed from the canvas's own size, so they hit the cells however
        // the page lays the view out.
        for (int index : latest->grid().targetCells())
            tapWith(m_touchScreen.get(), canvas, centre(latest->grid(), index, QSizeF(canvas->size())));
        QCOMPARE(t.store.status(4), std::optional(TestStatus::pass));
        QCOMPARE(t.store.result(4)->observation, QStringLiteral("every cell responded in 3 s"));
        QVERIFY(t.store.result(4)->ts > firstStamp);

        // The window going away while it is shown turns the idle timer back on.
        page.close();
        QVERIFY(!t.fake.idleTimer.disabled);
    }

private:
    // Made once: the window system keeps every touch device until it is deleted.
    std::unique_ptr<QPointingDevice> m_touchScreen;
};

// Expands to the test's entry point; the .moc include supplies the meta-object code for the
// Q_OBJECT class defined in this file.
VELK_TEST_MAIN(TestTouchGrid)
#include "TestTouchGrid.moc"
