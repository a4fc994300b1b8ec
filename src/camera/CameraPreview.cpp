/*
 * Shows a session's preview frames scaled to cover the widget, centred and cropped, and maps taps
 * back to picture coordinates. Each previewFrame replaces the stored frame and schedules a
 * repaint. pictureRect serves both painting and tap mapping, so a tap lands where the picture is
 * drawn, and each resize tells the session the size in device pixels.
 */
#include "CameraPreview.h"

#include "platform/CameraBackend.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace velk {

CameraPreview::CameraPreview(CameraSession& session, TapAction onTap, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_onTap(std::move(onTap)) {
    // paintEvent fills every pixel black first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&session, &CameraSession::previewFrame, this, &CameraPreview::showFrame);
}

void CameraPreview::showFrame(const QImage& frame) {
    m_frame = frame;
    update();
}

QRectF CameraPreview::pictureRect() const {
    const QSizeF area = size();
    // Without a frame the whole widget stands for the picture, so taps map relative to the widget.
    if (m_frame.isNull() || area.isEmpty())
        return QRectF(QPointF(0, 0), area);
    // For example, a 400x300 frame in a 200x200 widget becomes about 266.7x200, placed at x of
    // about -33.3, so both sides are cropped.
    const QSizeF picture = QSizeF(m_frame.size()).scaled(area, Qt::KeepAspectRatioByExpanding);
    return QRectF(QPointF((area.width() - picture.width()) / 2, (area.height() - picture.height()) / 2),
                  picture);
}

QPointF CameraPreview::pointOfInterest(QPointF point) const {
    const QRectF picture = pictureRect();
    if (picture.isEmpty())
        return QPointF(0.5, 0.5);
    const double x = (point.x() - picture.left()) / picture.width();
    const double y = (point.y() - picture.top()) / picture.height();
    // Clamping keeps a point outside the picture on its nearest edge.
    return QPointF(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0));
}

void CameraPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(), m_frame);
    }
}

void CameraPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // For example, a 300x200 widget at a device pixel ratio of 3 asks for 900x600 pictures.
    m_session.setPreviewSize((QSizeF(size()) * devicePixelRatioF()).toSize());
}

void CameraPreview::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release inside the widget counts, so dragging off the preview before
    // releasing does nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (m_onTap)
        m_onTap(pointOfInterest(event->position()));
}

} // namespace velk
