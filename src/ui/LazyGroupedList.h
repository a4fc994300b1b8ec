#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTextLayout;

namespace velk {

// One line of a row of a LazyGroupedList: plain text (never markup) in a font and a colour.
struct ListLine {
    QString text;
    QFont font;
    QColor colour;
};

// One row: its lines, 3 points apart, or a widget (a button) in place of them.
struct ListRow {
    QList<ListLine> lines;
    QWidget* widget = nullptr;
};

// An inset-grouped list in the look of InsetGroupedList and ListSection, for sections of any
// length: a row is made and laid out only when it comes into sight, so a section of a hundred
// thousand rows costs what the rows on screen cost. Texts are painted by the list and wrap at
// word boundaries (anywhere inside a word too long for the row). A widget row's widget becomes the
// list's child and is placed while its row is in sight. Rows not yet in sight count with the
// height of their section's first row; a row above the ones on screen that turns out taller or
// shorter does not move them.
//     auto* list = new LazyGroupedList;
//     const int steps = list->addSection(QStringLiteral("Step 2"));
//     list->setRows(steps, lines.size(), [lines](qsizetype i) {
//         return ListRow{{{lines[i], textFont(TextStyle::footnote), color(SystemColor::label)}}};
//     });
class LazyGroupedList : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Makes row `index` of a section; called whenever the row is measured or painted, it gives the
    // same row each time until the section's rows are set again.
    using RowMaker = std::function<ListRow(qsizetype index)>;

    explicit LazyGroupedList(QWidget* parent = nullptr);
    ~LazyGroupedList() override;

    // Adds a section at the end (shown, without rows) and returns its index; `name` finds it again.
    int addSection(const QString& header = {}, const QString& name = {});
    int sectionCount() const { return int(m_sections.size()); }
    // The section of that name, or -1.
    int sectionNamed(const QString& name) const;
    QString header(int section) const;
    void setHeader(int section, const QString& header);
    // A hidden section takes no room. A shown one without rows shows its header alone.
    bool isSectionShown(int section) const;
    void setSectionShown(int section, bool shown);
    void setRows(int section, qsizetype count, RowMaker make);
    qsizetype rowCount(int section) const;
    ListRow row(int section, qsizetype index) const;

    // Where the row is in the viewport now (it may lie outside it), measured at the list's width.
    QRect rowRect(int section, qsizetype index);
    // Scrolls so that the row's top is at the top of the viewport.
    void scrollToRow(int section, qsizetype index);
    // The height of everything in the list as laid out now (rows not yet seen estimated).
    qint64 contentHeight() const;

protected:
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Section;
    struct RowPlace;
    class RowLayout;

    void paintContent(const QRect& exposed);
    void widthChanged();
    void layoutInSight();
    bool measureInSight();
    void measure(int section, qsizetype index);
    static int rowHeight(const RowLayout& layout);
    void estimateRows(int section);
    void measureHeader(Section& section);
    void updateScrollRange();
    static QPoint contentOrigin(int rowTop, int rowHeight, int contentHeight);
    void placeWidgets();
    std::vector<RowPlace> rowsIn(qint64 top, qint64 bottom) const;
    qint64 sectionTop(int section) const;
    bool takesRoom(const Section& section) const;
    std::shared_ptr<RowLayout> layoutOf(int section, qsizetype index);
    int cardWidth() const;
    int textWidth() const;

    std::vector<std::unique_ptr<Section>> m_sections;
    // Laid-out rows near the viewport, by section and row, at the current width.
    QHash<QPair<int, qsizetype>, std::shared_ptr<RowLayout>> m_layouts;
    QHash<QWidget*, QPair<int, qsizetype>> m_widgetRows;
    QList<QPointer<QWidget>> m_widgets;
    int m_width = -1;
    bool m_adjusting = false;
};

} // namespace velk
