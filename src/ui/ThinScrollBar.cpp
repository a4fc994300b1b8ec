/*
 * A vertical scroll bar that takes its look from the app's scroll bar style sheet and paints only
 * its handle, in the rectangle the style gives for the slider.
 */
#include "ThinScrollBar.h"

#include "Theme.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace velk {

ThinScrollBar::ThinScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent) {
    styleControl(*this, StyledControl::scrollBar);
}

void ThinScrollBar::paintEvent(QPaintEvent*) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // An empty handle rectangle means there is nothing to draw, so the bar stays unpainted.
    if (handle.isEmpty())
        return;
    // The handle alone, as the style sheet draws it.
    option.rect = handle;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_ScrollBarSlider, &option, &painter, this);
}

} // namespace velk
