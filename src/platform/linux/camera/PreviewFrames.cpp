/*
 * Turns camera frames into preview pictures on the thread pool, one at a time; each job takes the
 * frame size in force at submit, and only non-null results are emitted as pictureReady.
 */
#include "platform/linux/camera/PreviewFrames.h"

namespace velk {

PreviewFrames::PreviewFrames(Converter converter, QObject* parent)
    : QObject(parent)
    , m_converter(std::move(converter))
    , m_pictures([this](const QImage& picture) {
        if (!picture.isNull())
            emit pictureReady(picture);
    }) {}

QImage PreviewFrames::previewPicture(const QVideoFrame& frame, QSize size) {
    const QImage picture = frame.toImage();
    if (picture.isNull() || size.isEmpty())
        return picture;
    return picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

bool PreviewFrames::submit(const QVideoFrame& frame) {
    // The size is copied into the job now, so a later setSize changes only the next frame's
    // picture.
    return m_pictures.submit(
        [converter = m_converter, frame, size = m_size] { return converter(frame, size); });
}

} // namespace velk
