#include "CameraCountRow.h"

#include "platform/CameraBackend.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "results/Environment.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "ui/Label.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace velk {

CameraCountRow::CameraCountRow(const Environment& env, QWidget* parent)
    : QWidget(parent)
    , m_store(env.store)
    , m_platform(env.platform)
    , m_line(new ResultLine(
          QTest{70, QStringLiteral("Camera module count matches model spec"), QStringLiteral("Camera")},
          env.store))
    , m_lenses(new Label({}, TextStyle::footnote, SystemColor::secondaryLabel)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_line);
    layout->addWidget(m_lenses);
    // The cameras are listed in the background: a listing that comes while the row is on screen
    // is counted and recorded then.
    connect(env.platform.camera.get(), &CameraBackend::devicesChanged, this, [this] {
        if (isVisible())
            recordCameraCount();
        else
            showCount();
    });
    showCount();
}

std::optional<CameraCount> CameraCountRow::showCount() {
    // Nothing is counted, shown or recorded before the cameras are known.
    m_lenses->setVisible(m_platform.camera->devicesListed());
    if (!m_platform.camera->devicesListed())
        return std::nullopt;
    CameraCount count = countCameras(*m_platform.camera);
    m_lenses->setText(cameraCountText(count, m_platform.system->machineIdentifier()));
    return count;
}

void CameraCountRow::recordCameraCount() {
    const std::optional<CameraCount> count = showCount();
    if (!count)
        return;
    const CameraCountVerdict verdict = cameraCountVerdict(*count);
    m_store.record(70, verdict.status, verdict.value, verdict.observation, TestMethod::automated);
}

void CameraCountRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window restored from the task bar is no new visit.
    if (!event->spontaneous())
        recordCameraCount();
}

} // namespace velk
