/*
 * Hands each picture's decode, or a frame's conversion and decode, to a OneInFlight whose result
 * is re-emitted as decoded. Each job captures the shared decoder rather than the pipeline, so a
 * job still running keeps its decoder alive.
 */
#include "platform/linux/camera/FramePipeline.h"

#include <QVideoFrame>

namespace velk {

FramePipeline::FramePipeline(Decoder decoder, QObject* parent)
    : QObject(parent)
    , m_decoder(std::make_shared<Decoder>(std::move(decoder)))
    , m_decodes([this](const QList<ScannedItem>& items) { emit decoded(items); }) {}

FramePipeline::~FramePipeline() = default;

bool FramePipeline::submit(const QImage& picture) {
    return m_decodes.submit([decoder = m_decoder, picture] { return (*decoder)(picture); });
}

bool FramePipeline::submit(const QVideoFrame& frame) {
    return m_decodes.submit([decoder = m_decoder, frame] {
        const QImage picture = frame.toImage();
        return picture.isNull() ? QList<ScannedItem>() : (*decoder)(picture);
    });
}

} // namespace velk
