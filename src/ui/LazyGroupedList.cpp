/*
 * Draws inset-grouped sections itself instead of using a widget per row, so sections with very
 * many rows stay cheap. Each section has a row count and a maker called with a row index. A row is
 * laid out only when it comes into sight or is asked for; up to 512 layouts are cached, keyed by
 * section and index. Row heights live in a RowHeights tree, where every row first gets the first
 * row's height. layoutInSight is the hub: it sets the scroll range, measures unseen rows in sight
 * while holding one row still on screen, places embedded widgets and repaints. A width change
 * drops every layout and marks every row unmeasured again.
 */
#include "LazyGroupedList.h"

#include "Theme.h"
#include "ThinScrollBar.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace velk {

namespace {

// The measures of InsetGroupedList and ListSection.
constexpr int listMargin = 16;
constexpr int listTop = 8;
constexpr int listBottom = 24;
constexpr int sectionSpacing = 24;
constexpr int rowInset = 16;
constexpr int rowPadding = 11;
// Rows get 11 pixels of padding above and below. Example: a single 20-pixel line gives 42, so the
// row is raised to 44.
constexpr int minimumRowHeight = 44;
constexpr int headerGap = 7;
constexpr int lineSpacing = 3;
constexpr qreal cornerRadius = 10;
// Laid-out rows kept for painting; far more than a screen holds.
constexpr qsizetype keptLayouts = 512;

// Row heights with their running sums, so that finding the row at an offset and changing one
// height both cost the logarithm of the number of rows: a Fenwick tree over each row's difference
// from a height common to all. Its arrays start as zero pages that the system maps in only where
// a row changes, so a section of a hundred thousand rows is set up at once.
class RowHeights {
public:
    // `count` rows of `height`, none of them measured.
    void reset(qsizetype count, int height) {
        m_count = count;
        m_base = height;
        // count + 1 entries, because the tree is indexed from 1.
        m_tree = zeroed<qint64>(count + 1);
        m_difference = zeroed<int>(count);
        m_measuredIn = zeroed<quint32>(count);
        // Generation 1 against counters that are all zero: no row reads as measured.
        m_generation = 1;
    }

    qsizetype count() const { return m_count; }
    int height(qsizetype index) const { return m_base + m_difference[index]; }
    bool isMeasured(qsizetype index) const { return m_measuredIn[index] == m_generation; }

    void setMeasured(qsizetype index, int height) {
        m_measuredIn[index] = m_generation;
        // Only the change from the current height is added, so measuring a row again adjusts by
        // the difference. Example: base 44, measured 66, so the difference becomes 22 and the tree
        // entries covering the row gain 22.
        const int change = height - this->height(index);
        m_difference[index] += change;
        // Climbs by the lowest set bit from the row's 1-based place. Example: with 8 rows, row 2
        // updates entries 3, 4 and 8.
        for (qsizetype i = index + 1; i <= m_count; i += i & -i)
            m_tree[i] += change;
    }

    // Every row counts as not measured again; the heights stay as the best guess.
    void forgetMeasured() {
        // When the counter wraps to 0, every stamp is zeroed and counting starts again at 1, so an
        // old stamp cannot read as current.
        if (++m_generation == 0) {
            std::fill(m_measuredIn.get(), m_measuredIn.get() + m_count, 0u);
            m_generation = 1;
        }
    }

    // The sum of the heights of the rows before `index`.
    qint64 before(qsizetype index) const {
        // The base height times the row count, plus the tree's prefix sum of differences. Example:
        // base 44 and differences 0, 22, 0 give before(3) = 132 + 22 = 154.
        qint64 sum = qint64(m_base) * index;
        for (qsizetype i = index; i > 0; i -= i & -i)
            sum += m_tree[i];
        return sum;
    }

    qint64 total() const { return before(m_count); }

    // The row that holds `offset` from the first row's top; `count()` past the last row.
    qsizetype rowAt(qint64 offset) const {
        qsizetype position = 0;
        qsizetype step = 1;
        // The highest power of two not above the count, for the descending binary search.
        while (step * 2 <= m_count)
            step *= 2;
        for (; step > 0; step /= 2) {
            if (position + step > m_count)
                continue;
            // The combined height of the next `step` rows: their summed differences plus the base
            // for each.
            const qint64 span = m_tree[position + step] + qint64(m_base) * step;
            // The `<=` puts an offset exactly at a row's top into that row. Example: 8 rows of 44
            // and offset 100: step 2 takes 88, step 1 fails (44 > 12), so the result is row 2.
            if (span <= offset) {
                position += step;
                offset -= span;
            }
        }
        // Gives count() when the offset lies at or past the total height.
        return position;
    }

private:
    // The deleter is std::free, to match the std::calloc allocation.
    template <typename T> using Zeroed = std::unique_ptr<T[], void (*)(void*)>;

    template <typename T> static Zeroed<T> zeroed(qsizetype count) {
        // At least one element is allocated, so an empty section still owns a valid zeroed array.
        return Zeroed<T>(static_cast<T*>(std::calloc(size_t(std::max<qsizetype>(count, 1)), sizeof(T))),
                         &std::free);
    }

    qsizetype m_count = 0;
    int m_base = 0;
    Zeroed<qint64> m_tree = zeroed<qint64>(1); // 1-based
    Zeroed<int> m_difference = zeroed<int>(0);
    // The generation of measures each row was measured in; it counts when the width changes.
    Zeroed<quint32> m_measuredIn = zeroed<quint32>(0);
    quint32 m_generation = 1;
};

int wholePixels(qreal height) {
    // A 0.01 tolerance keeps rounding noise from adding a pixel. Example: 20.004 gives 20, while
    // 20.5 gives 21.
    return int(std::ceil(height - 0.01));
}

std::unique_ptr<QTextLayout> laidOutText(QString text, const QFont& font, int width) {
    // A line feed ends a line, as in a label.
    text.replace(u'\n', QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    // Words longer than the width are broken anywhere instead of running past the card.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    // Each line gets the full width and is stacked directly under the previous one.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

int widgetHeight(const QWidget* widget, int width) {
    // A widget that answers height-for-width is asked at the given width; otherwise its size
    // hint's height is used.
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

int widgetWidth(const QWidget* widget, int width) {
    // A widget that can grow takes the whole text width; any other takes its hinted width, capped
    // at the text width.
    if (widget->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag)
        return width;
    return std::min(width, widget->sizeHint().width());
}

} // namespace

// One row laid out at the list's width: its texts, or the size of its widget.
class LazyGroupedList::RowLayout {
public:
    RowLayout(const ListRow& row, int width)
        : m_widget(row.widget) {
        if (m_widget) {
            // A widget row has no text lines; its height is the widget's own at the text width.
            m_height = widgetHeight(m_widget, width);
            return;
        }
        qreal y = 0;
        for (const ListLine& line : row.lines) {
            // Lines of one row are 3 pixels apart.
            if (!m_lines.empty())
                y += lineSpacing;
            auto layout = laidOutText(line.text, line.font, width);
            const qreal height = layout->boundingRect().height();
            m_lines.push_back({std::move(layout), line.colour, y});
            y += height;
        }
        m_height = wholePixels(y);
    }

    QWidget* widget() const { return m_widget; }
    int height() const { return m_height; }

    // Draws the lines that reach into [top, bottom) of the painter's y.
    void draw(QPainter& painter, QPointF at, qreal top, qreal bottom) const {
        for (const Line& line : m_lines) {
            const qreal lineTop = at.y() + line.top;
            // Lines wholly outside the band being painted are skipped.
            if (lineTop >= bottom || lineTop + line.layout->boundingRect().height() < top)
                continue;
            painter.setPen(line.colour);
            line.layout->draw(&painter, at + QPointF(0, line.top));
        }
    }

private:
    struct Line {
        std::unique_ptr<QTextLayout> layout;
        QColor colour;
        qreal top;
    };

    // The widget is not owned here; measure() reparents it to the viewport.
    QWidget* m_widget;
    std::vector<Line> m_lines;
    int m_height = 0;
};

struct LazyGroupedList::Section {
    QString header;
    QString name;
    bool shown = true;
    RowMaker make;
    qsizetype count = 0;
    RowHeights heights; // empty until the list has a width
    bool sized = false; // the rows have an estimate made at some width
    int headerHeight = 0;

    // A header adds its height only when it has text.
    qint64 height() const { return (header.isEmpty() ? 0 : headerHeight) + heights.total(); }
    // The card starts below the header, or at the section's top when there is none.
    qint64 cardOffset() const { return header.isEmpty() ? 0 : headerHeight; }
};

struct LazyGroupedList::RowPlace {
    int section;
    qsizetype index;
    qint64 top; // in the content
};

LazyGroupedList::LazyGroupedList(QWidget* parent)
    : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new ThinScrollBar);
    verticalScrollBar()->setSingleStep(20);
    viewport()->setBackgroundRole(QPalette::Window);
    setBackgroundColor(viewport(), color(SystemColor::groupedBackground));
}

LazyGroupedList::~LazyGroupedList() = default;

int LazyGroupedList::addSection(const QString& header, const QString& name) {
    auto section = std::make_unique<Section>();
    section->header = header;
    section->name = name;
    m_sections.push_back(std::move(section));
    // Without a width the header is measured later, in widthChanged.
    if (m_width > 0)
        measureHeader(*m_sections.back());
    layoutInSight();
    return sectionCount() - 1;
}

int LazyGroupedList::sectionNamed(const QString& name) const {
    for (int i = 0; i < sectionCount(); ++i)
        if (m_sections[size_t(i)]->name == name)
            return i;
    // Gives -1 when no section has the name, and the first match when several do.
    return -1;
}

QString LazyGroupedList::header(int section) const {
    // `section` has to be a valid index: m_sections is indexed without a check, here and in every
    // accessor.
    return m_sections[size_t(section)]->header;
}

void LazyGroupedList::setHeader(int section, const QString& header) {
    Section& s = *m_sections[size_t(section)];
    if (s.header == header)
        return;
    s.header = header;
    if (m_width > 0)
        measureHeader(s);
    layoutInSight();
}

bool LazyGroupedList::isSectionShown(int section) const {
    return m_sections[size_t(section)]->shown;
}

void LazyGroupedList::setSectionShown(int section, bool shown) {
    Section& s = *m_sections[size_t(section)];
    if (s.shown == shown)
        return;
    s.shown = shown;
    layoutInSight();
}

void LazyGroupedList::setRows(int section, qsizetype count, RowMaker make) {
    Section& s = *m_sections[size_t(section)];
    s.make = std::move(make);
    // The section's cached layouts and widget-row entries are dropped, because the new maker may
    // give different rows at the same indices.
    for (auto layout = m_layouts.begin(); layout != m_layouts.end();)
        layout = layout.key().first == section ? m_layouts.erase(layout) : std::next(layout);
    for (auto row = m_widgetRows.begin(); row != m_widgetRows.end();)
        row = row->first == section ? m_widgetRows.erase(row) : std::next(row);
    s.heights.reset(0, 0);
    s.count = count;
    s.sized = false;
    // Without a width, sized stays false and widthChanged makes the estimate later.
    if (m_width > 0)
        estimateRows(section);
    layoutInSight();
}

qsizetype LazyGroupedList::rowCount(int section) const {
    return m_sections[size_t(section)]->count;
}

ListRow LazyGroupedList::row(int section, qsizetype index) const {
    // The maker is called afresh on every call; this path uses no cache.
    return m_sections[size_t(section)]->make(index);
}

QRect LazyGroupedList::rowRect(int section, qsizetype index) {
    // rowRect can come before the first resize; widthChanged then takes the viewport's current
    // width.
    if (m_width <= 0)
        widthChanged();
    const Section& s = *m_sections[size_t(section)];
    if (!s.sized)
        estimateRows(section);
    // The row is measured, so the rectangle has its real height, not the estimate.
    if (!s.heights.isMeasured(index))
        measure(section, index);
    const qint64 top = sectionTop(section) + s.cardOffset() + s.heights.before(index);
    // The result is in viewport coordinates, so its top is negative above the visible area or
    // beyond the viewport's height below it.
    return QRect(listMargin, int(top - verticalScrollBar()->value()), cardWidth(), s.heights.height(index));
}

void LazyGroupedList::scrollToRow(int section, qsizetype index) {
    const QRect rect = rowRect(section, index);
    // Measuring may have changed the total height, so the range is updated before scrolling.
    // Adding rect.top() brings the row to the top, within the bar's maximum.
    updateScrollRange();
    verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top());
    layoutInSight();
}

qint64 LazyGroupedList::contentHeight() const {
    const qint64 end = sectionTop(sectionCount());
    const bool any = std::any_of(m_sections.begin(), m_sections.end(),
                                 [this](const auto& section) { return takesRoom(*section); });
    // The trailing spacing of the last shown section is replaced by listBottom. Example: one
    // section 100 high gives 8 + 100 + 24 − 24 + 24 = 132.
    return end - (any ? sectionSpacing : 0) + listBottom;
}

bool LazyGroupedList::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint:
        paintContent(static_cast<QPaintEvent*>(event)->rect());
        // Returning true means the area's own paint handling does not run after the custom
        // painting.
        return true;
    case QEvent::Resize:
        // Every resize ends in layoutInSight; only a width change re-measures anything.
        widthChanged();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void LazyGroupedList::scrollContentsBy(int, int) {
    // Scrolling done by this class's own corrections sets m_adjusting, so it does not re-enter
    // layoutInSight.
    if (!m_adjusting)
        layoutInSight();
}

void LazyGroupedList::widthChanged() {
    if (viewport()->width() != m_width) {
        m_width = viewport()->width();
        // Text layouts depend on the width, so none can be kept.
        m_layouts.clear();
        for (int i = 0; i < sectionCount(); ++i) {
            Section& section = *m_sections[size_t(i)];
            measureHeader(section);
            // Rows seen at another width keep that height until they are seen again.
            section.heights.forgetMeasured();
            if (!section.sized)
                estimateRows(i);
        }
    }
    layoutInSight();
}

void LazyGroupedList::estimateRows(int section) {
    Section& s = *m_sections[size_t(section)];
    // Every row is taken to be as tall as the first until it is seen.
    const int estimate = s.count > 0 ? rowHeight(*layoutOf(section, 0)) : minimumRowHeight;
    s.heights.reset(s.count, estimate);
    s.sized = true;
    // Row 0 is stamped measured with its real height, which matches the estimate.
    if (s.count > 0)
        measure(section, 0);
}

void LazyGroupedList::layoutInSight() {
    // Nothing can be laid out before the list has a width.
    if (m_width <= 0)
        return;
    updateScrollRange();
    // Each pass may bring more rows into sight; the rows of a screen settle in a few.
    for (int pass = 0; pass < 16 && measureInSight(); ++pass) {
    }
    placeWidgets();
    viewport()->update();
}

bool LazyGroupedList::measureInSight() {
    const qint64 top = verticalScrollBar()->value();
    // The rows are found from the current estimates, so measuring them can move what is in sight.
    const std::vector<RowPlace> rows = rowsIn(top, top + viewport()->height());
    // The first row in sight that was seen before stays where it is on screen.
    const RowPlace* anchor = nullptr;
    bool unseen = false;
    for (const RowPlace& place : rows) {
        const bool measured = m_sections[size_t(place.section)]->heights.isMeasured(place.index);
        if (measured && !anchor)
            anchor = &place;
        unseen = unseen || !measured;
    }
    if (!unseen)
        return false;
    // Copied, because `rows` is rebuilt later. front() exists, since at least one row was
    // unmeasured.
    const RowPlace kept = anchor ? *anchor : rows.front();
    for (const RowPlace& place : rows)
        if (!m_sections[size_t(place.section)]->heights.isMeasured(place.index))
            measure(place.section, place.index);
    const Section& keptSection = *m_sections[size_t(kept.section)];
    // The anchor's top recomputed after the measuring changed the heights above it.
    const qint64 keptTop =
        sectionTop(kept.section) + keptSection.cardOffset() + keptSection.heights.before(kept.index);
    updateScrollRange();
    m_adjusting = true;
    // The scroll moves by however far the anchor moved. Example: the anchor was at 500, rows above
    // it grew by 30 and now put it at 530, so the value rises by 30 and the anchor stays at the
    // same place on screen.
    verticalScrollBar()->setValue(int(std::clamp<qint64>(top + keptTop - kept.top, 0, INT_MAX)));
    m_adjusting = false;
    return true;
}

int LazyGroupedList::rowHeight(const RowLayout& layout) {
    // Example: a 20-pixel layout gives 42, raised to the 44 minimum.
    return std::max(minimumRowHeight, layout.height() + 2 * rowPadding);
}

void LazyGroupedList::measure(int section, qsizetype index) {
    Section& s = *m_sections[size_t(section)];
    const std::shared_ptr<RowLayout> layout = layoutOf(section, index);
    s.heights.setMeasured(index, rowHeight(*layout));
    if (QWidget* widget = layout->widget()) {
        // The first time a widget is met, it is reparented to the viewport and hidden;
        // placeWidgets shows it once it is in sight.
        if (!m_widgets.contains(widget)) {
            widget->setParent(viewport());
            widget->hide();
            m_widgets.append(widget);
        }
        // Records which row holds the widget.
        m_widgetRows.insert(widget, {section, index});
    }
}

void LazyGroupedList::measureHeader(Section& section) {
    if (section.header.isEmpty()) {
        section.headerHeight = 0;
        return;
    }
    const auto layout = laidOutText(section.header, textFont(TextStyle::footnote), textWidth());
    // The header's text height plus a 7-pixel gap above the card.
    section.headerHeight = wholePixels(layout->boundingRect().height()) + headerGap;
}

void LazyGroupedList::updateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    // The previous flag is saved and restored, so a call from measureInSight leaves the flag set
    // for its caller.
    const bool adjusting = m_adjusting;
    m_adjusting = true;
    // setRange can clamp the value and scroll; the flag keeps that scroll from triggering a
    // layout.
    bar->setRange(0, int(std::clamp<qint64>(contentHeight() - viewport()->height(), 0, INT_MAX)));
    bar->setPageStep(viewport()->height());
    m_adjusting = adjusting;
}

// Where a row's content stands: padded, and centred in a row kept at the minimum height.
QPoint LazyGroupedList::contentOrigin(int rowTop, int rowHeight, int contentHeight) {
    // Example: a 44-pixel row with 16 pixels of content starts it (44 − 16) / 2 = 14 pixels down.
    // A 63-pixel row with 41 pixels of content keeps the 11-pixel padding.
    return QPoint(listMargin + rowInset, rowTop + std::max(rowPadding, (rowHeight - contentHeight) / 2));
}

void LazyGroupedList::placeWidgets() {
    const qint64 top = verticalScrollBar()->value();
    QHash<QWidget*, QRect> inSight;
    // The widgets in sight are collected with their viewport rectangles; every other known widget
    // is hidden below.
    for (const RowPlace& place : rowsIn(top, top + viewport()->height())) {
        const std::shared_ptr<RowLayout> layout = layoutOf(place.section, place.index);
        if (QWidget* widget = layout->widget()) {
            const int height = m_sections[size_t(place.section)]->heights.height(place.index);
            inSight.insert(widget, QRect(contentOrigin(int(place.top - top), height, layout->height()),
                                         QSize(widgetWidth(widget, textWidth()), layout->height())));
        }
    }
    for (const QPointer<QWidget>& widget : std::as_const(m_widgets)) {
        if (!widget)
            continue;
        const auto place = inSight.constFind(widget);
        if (place == inSight.cend()) {
            widget->hide();
            continue;
        }
        widget->setGeometry(*place);
        widget->show();
    }
}

std::vector<LazyGroupedList::RowPlace> LazyGroupedList::rowsIn(qint64 top, qint64 bottom) const {
    std::vector<RowPlace> rows;
    qint64 sectionStart = listTop;
    // The loop stops once a section starts at or below the band's bottom.
    for (int i = 0; i < sectionCount() && sectionStart < bottom; ++i) {
        const Section& section = *m_sections[size_t(i)];
        // Skipped sections add neither height nor spacing.
        if (!takesRoom(section))
            continue;
        const qint64 cardTop = sectionStart + section.cardOffset();
        const qint64 cardBottom = cardTop + section.heights.total();
        if (cardBottom > top && cardTop < bottom) {
            // Finds the first row reaching into the band, including a row that starts above it.
            qsizetype index = section.heights.rowAt(std::max<qint64>(0, top - cardTop));
            for (qint64 rowTop = cardTop + section.heights.before(index);
                 index < section.heights.count() && rowTop < bottom; ++index) {
                rows.push_back({i, index, rowTop});
                rowTop += section.heights.height(index);
            }
        }
        sectionStart += section.height() + sectionSpacing;
    }
    return rows;
}

qint64 LazyGroupedList::sectionTop(int section) const {
    qint64 top = listTop;
    for (int i = 0; i < section; ++i)
        if (takesRoom(*m_sections[size_t(i)]))
            top += m_sections[size_t(i)]->height() + sectionSpacing;
    return top;
}

bool LazyGroupedList::takesRoom(const Section& section) const {
    // A shown section with neither a header nor rows takes no room and no spacing.
    return section.shown && (!section.header.isEmpty() || section.count > 0);
}

std::shared_ptr<LazyGroupedList::RowLayout> LazyGroupedList::layoutOf(int section, qsizetype index) {
    const QPair<int, qsizetype> key(section, index);
    if (const auto kept = m_layouts.constFind(key); kept != m_layouts.cend())
        return *kept;
    // A full cache is cleared all at once; rows still needed are laid out again on their next use.
    if (m_layouts.size() >= keptLayouts)
        m_layouts.clear();
    // The row is laid out at the text width, inside the card's insets.
    auto layout = std::make_shared<RowLayout>(m_sections[size_t(section)]->make(index), textWidth());
    m_layouts.insert(key, layout);
    return layout;
}

int LazyGroupedList::cardWidth() const {
    // Gives 0 when the viewport is narrower than both margins; textWidth never goes below 1.
    return std::max(0, viewport()->width() - 2 * listMargin);
}

int LazyGroupedList::textWidth() const {
    return std::max(1, cardWidth() - 2 * rowInset);
}

void LazyGroupedList::paintContent(const QRect& exposed) {
    QPainter painter(viewport());
    const qint64 top = verticalScrollBar()->value();
    const int left = listMargin;
    const int width = cardWidth();

    // Headers and cards, only the part in sight of each: corners beyond the viewport fall outside it.
    qint64 sectionStart = listTop - top;
    for (int i = 0; i < sectionCount() && sectionStart <= exposed.bottom(); ++i) {
        const Section& section = *m_sections[size_t(i)];
        if (!takesRoom(section))
            continue;
        const qint64 start = sectionStart;
        sectionStart += section.height() + sectionSpacing;
        // A section wholly above the band is passed over, but its height still counts for the
        // sections below.
        if (start + section.height() < exposed.top())
            continue;
        if (!section.header.isEmpty()) {
            painter.setPen(color(SystemColor::secondaryLabel));
            // The header is laid out again on each paint; headers are not cached.
            laidOutText(section.header, textFont(TextStyle::footnote), textWidth())
                ->draw(&painter, QPointF(left + rowInset, qreal(start)));
        }
        // The card is cut 22 pixels beyond the band. Qt clips painting to the exposed region and
        // the corner radius is 10, so the cut card's rounded ends fall outside what is repainted.
        const qint64 cardTop = std::max<qint64>(start + section.cardOffset(), exposed.top() - 2 * rowPadding);
        const qint64 cardBottom =
            std::min<qint64>(start + section.height(), exposed.bottom() + 2 * rowPadding);
        if (cardBottom <= cardTop)
            continue;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(SystemColor::cellBackground));
        painter.drawRoundedRect(QRectF(left, qreal(cardTop), width, qreal(cardBottom - cardTop)),
                                cornerRadius, cornerRadius);
        // Antialiasing is switched off again so the 1-pixel separators stay sharp.
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    // The rows: a separator above every row but a section's first, then the row's texts.
    for (const RowPlace& place : rowsIn(top + exposed.top(), top + exposed.bottom() + 1)) {
        const int rowTop = int(place.top - top);
        const int height = m_sections[size_t(place.section)]->heights.height(place.index);
        // A section's first row gets no separator. Each separator starts at the row inset and runs
        // to the card's right edge.
        if (place.index > 0)
            painter.fillRect(QRect(left + rowInset, rowTop, width - rowInset, 1),
                             color(SystemColor::separator));
        const std::shared_ptr<RowLayout> layout = layoutOf(place.section, place.index);
        layout->draw(painter, contentOrigin(rowTop, height, layout->height()), exposed.top(),
                     exposed.bottom() + 1);
    }
}

} // namespace velk
