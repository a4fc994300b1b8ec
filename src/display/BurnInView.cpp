/*
 * Shows the burn-in sequence full screen. A non-spontaneous show holds the panel wake and starts
 * ticking; a non-spontaneous hide stops ticking and releases it. Each tick schedules the next one
 * second later on the platform clock, bound to the m_ticks context object, so resetting that
 * object ends the chain. A tap, or the tick that ends the last phase, calls finish, which stops
 * the timer, marks test 7 and dismisses the screen. Each paint draws the phase's fill and then the
 * caption over it.
 */
#include "BurnInView.h"

#include "Caption.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace velk {

BurnInView::BurnInView(const Environment& env, QWidget* parent)
    : QWidget(parent)
    , m_env(env)
    , m_wake(env.platform) {
    // Every paint covers the whole rect with the fill, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BurnInView::~BurnInView() = default;

void BurnInView::advance() {
    if (m_burnIn.advance())
        finish();
    else
        update();
}

void BurnInView::tick() {
    if (m_burnIn.tick()) {
        finish();
        return;
    }
    // The next tick is scheduled only when this one did not finish, so the finishing tick leaves
    // nothing pending.
    scheduleTick();
    update();
}

void BurnInView::finish() {
    // The timer context is dropped first so no pending tick reaches a finished sequence.
    stopTicking();
    m_env.store.markRan({7});
    m_env.dismissTest();
}

void BurnInView::startTicking() {
    // An existing context means a chain is already running, so a second show starts no second
    // chain. A finished sequence never restarts.
    if (m_ticks || m_burnIn.isFinished())
        return;
    m_ticks = std::make_unique<QObject>();
    scheduleTick();
}

void BurnInView::stopTicking() {
    m_ticks.reset();
}

void BurnInView::scheduleTick() {
    if (m_ticks)
        m_env.platform.clock->callAfter(std::chrono::seconds(1), m_ticks.get(), [this] { tick(); });
}

void BurnInView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFill(painter);
    paintCaption(painter, rect(), m_burnIn.caption());
}

void BurnInView::paintFill(QPainter& painter) {
    switch (m_burnIn.fill()) {
    case BurnInFill::pattern:
        paintImprintPattern(painter, rect());
        return;
    case BurnInFill::grey:
        painter.fillRect(rect(), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
        return;
    case BurnInFill::white:
        painter.fillRect(rect(), Qt::white);
        return;
    case BurnInFill::black:
        painter.fillRect(rect(), Qt::black);
        return;
    case BurnInFill::red:
        painter.fillRect(rect(), color(SystemColor::red));
        return;
    case BurnInFill::green:
        painter.fillRect(rect(), color(SystemColor::green));
        return;
    case BurnInFill::blue:
        painter.fillRect(rect(), color(SystemColor::blue));
        return;
    }
}

void paintImprintPattern(QPainter& painter, const QRect& area) {
    constexpr int columns = 8;
    constexpr int rows = 16;
    painter.fillRect(area, Qt::black);
    // Cells are fractional so the 8 x 16 grid spans the area exactly. For example, an area 390
    // wide gives cells 48.75 wide.
    const qreal cellWidth = qreal(area.width()) / columns;
    const qreal cellHeight = qreal(area.height()) / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if ((r + c) % 2 == 0)
                painter.fillRect(
                    QRectF(area.left() + c * cellWidth, area.top() + r * cellHeight, cellWidth, cellHeight),
                    Qt::white);
    painter.setFont(systemFont(80, FontWeight::black));
    painter.setPen(color(SystemColor::red));
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("VELK"));
}

void BurnInView::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release inside the view counts as a tap, so a press dragged off the view
    // does not skip.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        advance();
}

void BurnInView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show and hide events come from the window system; only application-driven ones
    // hold the wake and start the timer.
    if (event->spontaneous())
        return;
    m_wake.hold();
    startTicking();
}

void BurnInView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    stopTicking();
    m_wake.release();
}

} // namespace velk
