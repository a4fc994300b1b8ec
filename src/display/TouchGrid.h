#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <set>

namespace velk {

class Clock;
class ResultStore;

// What the touch-panel test knows without pixels: which cells must be touched (every cell of the
// grid, or only its border ring), which point lands in which cell, the cells touched so far, the
// verdict (recorded once) and every text the screen shows. A cell's index is row * cols + column,
// counted from 0 at the top left.
class TouchGrid {
public:
    // Height of the full grid's header band above the first row.
    static constexpr qreal headerBand = 52;

    TouchGrid(ResultStore& store, const Clock& clock, qint64 testId, int rows, int cols, bool ring);

    qint64 testId() const { return m_testId; }
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    bool ring() const { return m_ring; }

    // 0 for a ring (its header sits inside it), the header band for a full grid.
    qreal headerHeight() const { return m_ring ? 0 : headerBand; }
    bool isTarget(int row, int col) const;
    // The cells that must be touched, in row-major order.
    QList<int> targetCells() const;
    int targetCount() const;

    // Cell (row, col) in a screen of `size`, inset by half a point on every side.
    QRectF cellRect(int row, int col, QSizeF size) const;
    // The target cell under `point` in a screen of `size`; none outside the grid, off the ring,
    // for a coordinate that is not a number, or when the screen has no room for a row of cells.
    std::optional<int> cellAt(QPointF point, QSizeF size) const;

    const std::set<int>& touched() const { return m_touched; }
    bool isTouched(int index) const { return m_touched.count(index) != 0; }
    // Empty while the test runs; true after a pass, false after a fail.
    std::optional<bool> finished() const { return m_finished; }

    // Starts the time that the pass observation counts (on creation and each time it is shown).
    void start();
    // Credits the cell under `point` and passes once every target is touched. Does nothing
    // after the verdict.
    void touchCell(QPointF point, QSizeF size);
    // Marks the test exercised and records the verdict, once; later calls do nothing.
    void finish(bool pass);

    // "12/96 cells" or "12/32 border cells".
    QString countText() const;
    // The verdict banner; empty while running.
    QString bannerText() const;
    // "Dead cells (row,col): (1,1) (1,2) ..." (at most 20 cells).
    QString deadCellsText() const;
    QString valueText() const;
    QString observationText() const;

private:
    QStringList untouched(int limit, bool bracketed) const;

    ResultStore& m_store;
    const Clock& m_clock;
    qint64 m_testId;
    int m_rows;
    int m_cols;
    bool m_ring;
    std::set<int> m_touched;
    std::optional<bool> m_finished;
    qint64 m_startedMs = 0;
};

} // namespace velk
