/*
 * Keeps the state of the touch-panel test and derives all of its texts. A touch goes through
 * touchCell to cellAt, which maps the point to a target cell. The touched set grows until it holds
 * every target. Then finish sets the verdict and records it with valueText and observationText,
 * which read that verdict.
 */
#include "TouchGrid.h"

#include "platform/Clock.h"
#include "results/ResultStore.h"

#include <QStringList>
#include <cmath>

namespace velk {

TouchGrid::TouchGrid(ResultStore& store, const Clock& clock, qint64 testId, int rows, int cols, bool ring)
    : m_store(store)
    , m_clock(clock)
    , m_testId(testId)
    , m_rows(rows)
    , m_cols(cols)
    , m_ring(ring)
    , m_startedMs(clock.nowMs()) {}

bool TouchGrid::isTarget(int row, int col) const {
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return false;
    if (!m_ring)
        return true;
    // Example: a ring of 8 rows by 4 columns has 20 targets (two rows of 4 plus 12 side cells);
    // with 2 rows or 2 columns every cell is on the ring.
    return row == 0 || row == m_rows - 1 || col == 0 || col == m_cols - 1;
}

QList<int> TouchGrid::targetCells() const {
    QList<int> cells;
    for (int row = 0; row < m_rows; ++row)
        for (int col = 0; col < m_cols; ++col)
            if (isTarget(row, col))
                cells.append(row * m_cols + col);
    return cells;
}

int TouchGrid::targetCount() const {
    return int(targetCells().size());
}

QRectF TouchGrid::cellRect(int row, int col, QSizeF size) const {
    const qreal width = size.width() / m_cols;
    // The header band is taken off the height before it is shared among the rows, then added back
    // as the top offset.
    const qreal height = (size.height() - headerHeight()) / m_rows;
    return QRectF(col * width, headerHeight() + row * height, width, height).adjusted(0.5, 0.5, -0.5, -0.5);
}

std::optional<int> TouchGrid::cellAt(QPointF point, QSizeF size) const {
    const qreal width = size.width() / m_cols;
    const qreal height = (size.height() - headerHeight()) / m_rows;
    // The test is negated so that a NaN size also fails. A zero count of rows or columns gives an
    // infinite or NaN cell size, which the finiteness test rejects.
    if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return std::nullopt;
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return std::nullopt;
    // Floor, not truncation: a point just above the first row or left of the first column is
    // outside the grid and must not credit row 0 or column 0.
    const qreal col = std::floor(point.x() / width);
    // Example: a full 8x4 grid on 400x852 has cells of 100 by 100. Point (250, 170) gives col 2,
    // row 1 and index 6; a point at y 40 gives row -1 and no cell.
    const qreal row = std::floor((point.y() - headerHeight()) / height);
    // The range is checked on the floating values before the int casts, since casting an
    // out-of-range double to int is undefined.
    if (!(col >= 0 && col < m_cols && row >= 0 && row < m_rows))
        return std::nullopt;
    if (!isTarget(int(row), int(col)))
        return std::nullopt;
    return int(row) * m_cols + int(col);
}

void TouchGrid::start() {
    m_startedMs = m_clock.nowMs();
}

void TouchGrid::touchCell(QPointF point, QSizeF size) {
    if (m_finished)
        return;
    const std::optional<int> cell = cellAt(point, size);
    if (!cell)
        return;
    // A set, so touching the same cell twice does not advance the count.
    m_touched.insert(*cell);
    if (int(m_touched.size()) >= targetCount())
        finish(true);
}

void TouchGrid::finish(bool pass) {
    if (m_finished)
        return;
    // Set before recording, so observationText already sees a pass and reports the time.
    m_finished = pass;
    m_store.markRan({m_testId});
    m_store.record(m_testId, pass ? TestStatus::pass : TestStatus::fail, valueText(), observationText(),
                   TestMethod::automated);
}

QString TouchGrid::countText() const {
    return QString::number(m_touched.size()) + u'/' + QString::number(targetCount()) +
           (m_ring ? QStringLiteral(" border cells") : QStringLiteral(" cells"));
}

QString TouchGrid::bannerText() const {
    if (!m_finished)
        return {};
    if (*m_finished)
        return QStringLiteral("TEST COMPLETE\nPASS: all ") + QString::number(targetCount()) +
               QStringLiteral(" cells responded");
    return QStringLiteral("FAIL\n") + QString::number(targetCount() - int(m_touched.size())) +
           QStringLiteral(" cell(s) did not respond");
}

QString TouchGrid::deadCellsText() const {
    return QStringLiteral("Dead cells (row,col): ") + untouched(20, true).join(u' ');
}

QString TouchGrid::valueText() const {
    QString value =
        QString::number(m_touched.size()) + u'/' + QString::number(targetCount()) + QStringLiteral(" cells");
    if (m_ring)
        return value + QStringLiteral(" (border ring)");
    return value + QStringLiteral(" (") + QString::number(m_rows) + u'x' + QString::number(m_cols) +
           QStringLiteral(" grid)");
}

QString TouchGrid::observationText() const {
    if (m_finished.value_or(false))
        return QStringLiteral("every cell responded in ") +
               QString::number((m_clock.nowMs() - m_startedMs) / 1000) + QStringLiteral(" s");
    return QStringLiteral("dead cells (row,col): ") + untouched(12, false).join(u' ');
}

QStringList TouchGrid::untouched(int limit, bool bracketed) const {
    QStringList cells;
    for (int index : targetCells()) {
        // Stops at limit, so deadCellsText lists at most 20 cells and observationText at most 12.
        if (cells.size() >= limit)
            break;
        if (isTouched(index))
            continue;
        // Indices become 1-based row,col: index 6 in 4 columns reads 2,3.
        const QString cell = QString::number(index / m_cols + 1) + u',' + QString::number(index % m_cols + 1);
        cells.append(bracketed ? u'(' + cell + u')' : cell);
    }
    return cells;
}

} // namespace velk
