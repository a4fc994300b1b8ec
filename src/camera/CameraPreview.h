#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <functional>

namespace velk {

class CameraSession;

// The live picture of a capture session, filling the widget (cropped, never letterboxed), black
// until the session sends pictures; the session is told the preview's size so that it makes its
// pictures to fit. A tap is reported as a point of interest: 0 to 1 on both axes of the camera's
// picture.
class CameraPreview : public QWidget {
    Q_OBJECT

public:
    using TapAction = std::function<void(QPointF)>;

    explicit CameraPreview(CameraSession& session, TapAction onTap = {}, QWidget* parent = nullptr);

    void setOnTap(TapAction onTap) { m_onTap = std::move(onTap); }
    QImage frame() const { return m_frame; }

    // The point of interest under `point` of the widget, for the picture last shown.
    QPointF pointOfInterest(QPointF point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showFrame(const QImage& frame);
    // Where the picture lies in the widget when it fills it.
    QRectF pictureRect() const;

    CameraSession& m_session;
    TapAction m_onTap;
    QImage m_frame;
};

} // namespace velk
