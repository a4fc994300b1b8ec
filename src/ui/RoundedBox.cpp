/*
 * Paints a filled rounded rectangle across the whole widget, behind a vertical layout whose
 * margins act as the padding and which receives every child.
 */
#include "RoundedBox.h"

#include <QPainter>
#include <QVBoxLayout>

namespace velk {

RoundedBox::RoundedBox(const QColor& fill, qreal radius, QMargins padding, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_fill(fill)
    , m_radius(radius) {
    m_layout->setContentsMargins(padding);
    m_layout->setSpacing(0);
}

void RoundedBox::addWidget(QWidget* widget, int stretch, Qt::Alignment alignment) {
    m_layout->addWidget(widget, stretch, alignment);
}

qreal RoundedBox::effectiveRadius() const {
    const qreal shortSide = qMin(width(), height()) / 2.0;
    // For a 200x40 box the short side gives 20: a radius of 16 stays 16, 30 is clamped to 20, and
    // capsule (-1) gives 20.
    return m_radius < 0 ? shortSide : qMin(m_radius, shortSide);
}

void RoundedBox::paintEvent(QPaintEvent*) {
    if (m_fill.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    const qreal r = effectiveRadius();
    painter.drawRoundedRect(QRectF(rect()), r, r);
}

} // namespace velk
