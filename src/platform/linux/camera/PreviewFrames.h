#pragma once

#include "platform/linux/camera/OneInFlight.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QVideoFrame>
#include <functional>

namespace velk {

// Camera frames made into preview pictures off the main thread: each frame is converted to a
// picture and scaled to fill the preview, one frame at a time; frames that come meanwhile are
// dropped. The pictures come back on the thread the object lives on.
class PreviewFrames : public QObject {
    Q_OBJECT

public:
    using Converter = std::function<QImage(const QVideoFrame&, QSize)>;

    explicit PreviewFrames(Converter converter = previewPicture, QObject* parent = nullptr);

    // The picture of `frame` scaled to fill `size` with its aspect kept (the preview crops it);
    // the whole picture for an empty size; null for a frame that gives no picture.
    static QImage previewPicture(const QVideoFrame& frame, QSize size);

    // The size, in pixels, of the preview the pictures are for.
    void setSize(QSize size) { m_size = size; }
    // Starts making the picture of `frame`; false (the frame dropped) while one is being made.
    bool submit(const QVideoFrame& frame);

signals:
    void pictureReady(const QImage& picture);

private:
    Converter m_converter;
    QSize m_size;
    OneInFlight<QImage> m_pictures;
};

} // namespace velk
