/*
 * Shows a QImage scaled to the width it is given, with its aspect kept, its height capped and the
 * picture centred. It can also clip the picture to rounded corners. fitted() is the one sizing
 * rule, shared by sizeHint, heightForWidth and paintEvent. The image and height setters call
 * updateGeometry so that layouts ask again.
 */
#include "ImageView.h"

#include <QPainter>
#include <QPainterPath>

namespace velk {

ImageView::ImageView(QWidget* parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ImageView::setImage(const QImage& image) {
    m_image = image;
    // The size hint depends on the image, so the layout is told to ask again.
    updateGeometry();
    update();
}

void ImageView::setMaximumImageHeight(int height) {
    m_maximumHeight = height;
    updateGeometry();
    update();
}

void ImageView::setCornerRadius(qreal radius) {
    m_radius = radius;
    // The radius only affects painting, so no geometry update is needed.
    update();
}

QSize ImageView::fitted(QSize room) const {
    if (m_image.isNull() || room.width() <= 0)
        return QSize(0, 0);
    // Example: a 1200×800 image in a room 300 wide with a cap of 260 gives 300×200; in a room 600
    // wide it gives 390×260.
    return m_image.size().scaled(room.width(), qMin(room.height(), m_maximumHeight), Qt::KeepAspectRatio);
}

QSize ImageView::sizeHint() const {
    if (m_image.isNull())
        return QSize(0, 0);
    // The hint starts from the image's own width. Example: a 400×300 image with a cap of 200 hints
    // 267×200.
    return fitted(QSize(m_image.width(), QWIDGETSIZE_MAX));
}

int ImageView::heightForWidth(int width) const {
    return fitted(QSize(width, QWIDGETSIZE_MAX)).height();
}

void ImageView::paintEvent(QPaintEvent*) {
    if (m_image.isNull())
        return;
    const QSize size = fitted(this->size());
    // The spare room is split evenly on both sides, so the picture is centred.
    const QRectF target(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0),
                        QSizeF(size));
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(target, m_radius, m_radius);
        painter.setClipPath(clip);
    }
    painter.drawImage(target, m_image);
}

} // namespace velk
