#include "CamHeader.h"

#include "CamLab.h"
#include "ui/Label.h"
#include "ui/RoundedBox.h"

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

    m_warning->setVisible(cam.denied());
    connect(&cam, &CamLab::deniedChanged, this, [this, &cam] { m_warning->setVisible(cam.denied()); });
}

} // namespace velk
