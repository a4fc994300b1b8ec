/*
 * Shows the colour sweep full screen. Each paint fills the view with the current colour and draws
 * the caption. A left-button release inside the view moves on, and the move that finishes the
 * sweep marks tests 1, 2, 3 and 8 and dismisses the screen. A non-spontaneous show holds the panel
 * wake and a non-spontaneous hide releases it.
 */
#include "ColorSweepView.h"

#include "Caption.h"
#include "results/ResultStore.h"

#include <QMouseEvent>
#include <QPainter>

namespace velk {

ColorSweepView::ColorSweepView(const Environment& env, QWidget* parent)
    : QWidget(parent)
    , m_env(env)
    , m_wake(env.platform) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ColorSweepView::nextColour() {
    if (m_sweep.nextColour()) {
        // Only the finishing tap records results. Any later tap gets false from the model and just
        // repaints.
        m_env.store.markRan({1, 2, 3, 8});
        m_env.dismissTest();
        return;
    }
    update();
}

void ColorSweepView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_sweep.colour().colour);
    paintCaption(painter, rect(), m_sweep.caption());
}

void ColorSweepView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        nextColour();
}

void ColorSweepView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events from the window system leave the wake as it is.
    if (!event->spontaneous())
        m_wake.hold();
}

void ColorSweepView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_wake.release();
}

} // namespace velk
