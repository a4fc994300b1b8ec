/*
 * Stacks a red permission warning above a black rounded frame, 320 pixels high, that holds the
 * live preview. The warning's visibility follows CamLab's denied flag. An event filter on the
 * preview re-cuts its mask to the frame's 12-pixel corners on every resize.
 */
#include "CamHeader.h"

#include "CamLab.h"
#include "ui/Label.h"
#include "ui/RoundedBox.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace velk {

CamHeader::CamHeader(CamLab& cam, CameraPreview::TapAction onTap, QWidget* parent)
    : QWidget(parent)
    , m_warning(
          new Label(QStringLiteral("Camera permission is off: allow it in Settings > VELK Diagnostics."),
                    TextStyle::body, SystemColor::red))
    , m_preview(new CameraPreview(cam.session(), std::move(onTap))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_warning);
    auto* frame = new RoundedBox(Qt::black, 12);
    frame->setFixedHeight(320);
    frame->addWidget(m_preview, 1);
    layout->addWidget(frame);

    // The picture is clipped to the frame's rounded corners.
    m_preview->installEventFilter(this);

    m_warning->setVisible(cam.denied());
    // cam is captured by reference, so the engine must outlive this header; the connection ends
    // with the header.
    connect(&cam, &CamLab::deniedChanged, this, [this, &cam] { m_warning->setVisible(cam.denied()); });
}

bool CamHeader::eventFilter(QObject* watched, QEvent* event) {
    // The mask depends on the preview's size, so it is rebuilt on every resize, with the same
    // radius as the frame.
    if (watched == m_preview && event->type() == QEvent::Resize) {
        QPainterPath corners;
        corners.addRoundedRect(QRectF(m_preview->rect()), 12, 12);
        // The rounded path is flattened to a polygon, because a widget mask is a region, not a
        // curve.
        m_preview->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    }
    // The event is not consumed, so the preview still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace velk
