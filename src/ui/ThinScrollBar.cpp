#include "ThinScrollBar.h"

#include "Theme.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace velk {

namespace {

constexpr qreal handleRadius = 2;
// As the scroll bar style sheet paints a handle (a combo box's list has one).
const QColor handleColour(0, 0, 0, 77);

} // namespace

ThinScrollBar::ThinScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent) {
    styleControl(*this, StyledControl::scrollBar);
}

void ThinScrollBar::paintEvent(QPaintEvent*) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (handle.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(handleColour);
    painter.drawRoundedRect(QRectF(handle), handleRadius, handleRadius);
}

} // namespace velk
