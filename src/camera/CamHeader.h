#pragma once

#include "CameraPreview.h"

#include <QWidget>

namespace velk {

class CamLab;
class Label;

// The head of a camera test: a red warning while camera access is refused, then the live picture
// of the engine's session (black until it runs). The engine is the screen's; the header follows it.
class CamHeader : public QWidget {
    Q_OBJECT

public:
    explicit CamHeader(CamLab& cam, CameraPreview::TapAction onTap = {}, QWidget* parent = nullptr);

    Label* warningLabel() const { return m_warning; }
    CameraPreview* preview() const { return m_preview; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Label* m_warning = nullptr;
    CameraPreview* m_preview = nullptr;
};

} // namespace velk
