/*
 * Draws one segment per option, marks the one at m_current, and turns clicks and Left/Right keys
 * into pick calls, which emit picked. m_current indexes m_options and is -1 when nothing is
 * chosen. setCurrentText and setOptions change it without a signal. segmentRect recomputes the
 * geometry from the current width on every paint and hit test.
 */
#include "SegmentedPicker.h"

#include "Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace velk {

namespace {

constexpr int barHeight = 32;
constexpr int inset = 2;

} // namespace

SegmentedPicker::SegmentedPicker(const QStringList& options, QWidget* parent)
    : QWidget(parent)
    , m_options(options) {
    setFont(textFont(TextStyle::footnote));
    // A click or Tab focuses it; the wheel is left to the list it is in.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentedPicker::setOptions(const QStringList& options) {
    // The chosen text, not its index, is carried into the new list; if the new list lacks it,
    // m_current becomes -1.
    const QString current = currentText();
    m_options = options;
    m_current = int(m_options.indexOf(current));
    updateGeometry();
    update();
}

QString SegmentedPicker::currentText() const {
    return m_current < 0 ? QString() : m_options[m_current];
}

void SegmentedPicker::setCurrentText(const QString& option) {
    // An unknown text gives -1, which clears the mark without a signal.
    m_current = int(m_options.indexOf(option));
    update();
}

void SegmentedPicker::pick(const QString& option) {
    // An unknown option is ignored with no signal, but a known one emits picked even when it is
    // already current.
    const int index = int(m_options.indexOf(option));
    if (index < 0)
        return;
    m_current = index;
    update();
    emit picked(option);
}

QSize SegmentedPicker::sizeHint() const {
    int widest = 0;
    for (const QString& option : m_options)
        widest =
            qMax(widest,
                 QFontMetrics(textFont(TextStyle::footnote, FontWeight::semibold)).horizontalAdvance(option));
    // Each segment gets the widest semibold title plus 20 px, plus the inset on both sides: three
    // options at widest 40 give 3*60+4 = 184 by 32.
    return QSize(int(m_options.size()) * (widest + 20) + 2 * inset, barHeight);
}

QSize SegmentedPicker::minimumSizeHint() const {
    return QSize(int(m_options.size()) * 30, barHeight);
}

QRectF SegmentedPicker::segmentRect(int index) const {
    // Equal segments, unless a title would not fit: then each gets room by its title's width.
    const qreal room = width() - 2.0 * inset;
    // Kept at least 1 so that an empty list does not divide by zero.
    const qsizetype count = qMax<qsizetype>(1, m_options.size());
    const QFontMetrics metrics(textFont(TextStyle::footnote, FontWeight::semibold));
    QList<qreal> needs;
    qreal total = 0;
    bool equal = true;
    for (const QString& option : m_options) {
        const qreal need = metrics.horizontalAdvance(option) + 16;
        needs.append(need);
        total += need;
        equal = equal && need <= room / count;
    }
    qreal left = inset;
    // Width 304 gives room 300; needs of 100 and 260 break the equal share of 150, so widths go by
    // need, 300*100/360 ≈ 83.3 and 216.7, and the second starts at x 85.3.
    for (int i = 0; i < index; ++i)
        left += equal ? room / count : room * needs[i] / total;
    const qreal w = equal ? room / count : room * needs[index] / total;
    return QRectF(left, inset, w, height() - 2.0 * inset);
}

int SegmentedPicker::segmentAt(const QPoint& pos) const {
    // A point in the inset border, or any point when there are no options, gives -1.
    for (int i = 0; i < m_options.size(); ++i)
        if (segmentRect(i).contains(pos))
            return i;
    return -1;
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(118, 118, 128, 31));
    painter.drawRoundedRect(QRectF(rect()), 9, 9);

    for (int i = 0; i < m_options.size(); ++i) {
        const QRectF r = segmentRect(i);
        // Thin dividers between segments that are not next to the chosen one.
        if (i > 0 && i != m_current && i - 1 != m_current)
            painter.fillRect(QRectF(r.left() - 0.5, r.top() + 7, 1, r.height() - 14), QColor(60, 60, 67, 60));
        if (i == m_current) {
            // A faint copy, half a pixel lower and a pixel taller, shows as a shadow under the
            // chosen segment.
            painter.setBrush(QColor(0, 0, 0, 18));
            painter.drawRoundedRect(r.adjusted(0, 0.5, 0, 1), 7, 7);
            painter.setBrush(color(SystemColor::cellBackground));
            painter.drawRoundedRect(r, 7, 7);
        }
    }
    // Titles go in a second pass, so no segment's background or shadow covers a neighbour's text.
    for (int i = 0; i < m_options.size(); ++i) {
        const QRectF r = segmentRect(i).adjusted(4, 0, -4, 0);
        painter.setFont(
            textFont(TextStyle::footnote, i == m_current ? FontWeight::semibold : FontWeight::regular));
        painter.setPen(color(isEnabled() ? SystemColor::label : SystemColor::tertiaryLabel));
        painter.drawText(r, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(m_options[i], Qt::ElideRight, int(r.width())));
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event) {
    const int index = segmentAt(event->position().toPoint());
    // Pressing the current segment does nothing, so picked is not sent again.
    if (index >= 0 && index != m_current)
        pick(m_options[index]);
    // Accepted even outside every segment, so the press does not reach the parent.
    event->accept();
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    if (m_options.isEmpty())
        return QWidget::keyPressEvent(event);
    // With nothing chosen (-1), Right picks the first option and Left falls through; at either end
    // the key goes to the base class.
    if (event->key() == Qt::Key_Left && m_current > 0)
        pick(m_options[m_current - 1]);
    else if (event->key() == Qt::Key_Right && m_current + 1 < m_options.size())
        pick(m_options[m_current + 1]);
    else
        QWidget::keyPressEvent(event);
}

} // namespace velk
