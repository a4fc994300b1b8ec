/*
 * Runs a decoder on a worker thread, one picture at a time, and emits the found items on the
 * pipeline's own thread. submit refuses new work while a decode runs. discardPending marks the
 * running decode so that its result is dropped in finish.
 */
#include "FramePipeline.h"

#include <QVideoFrame>
#include <QtConcurrent/QtConcurrentRun>

namespace velk {

FramePipeline::FramePipeline(Decoder decoder, QObject* parent)
    : QObject(parent)
    , m_decoder(std::make_shared<Decoder>(std::move(decoder))) {
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &FramePipeline::finish);
}

FramePipeline::~FramePipeline() {
    // A decode still running finishes on its own; nothing is reported from it.
    m_watcher.disconnect(this);
}

bool FramePipeline::submit(const QImage& picture) {
    // The lambda holds its own copy of the shared decoder pointer, so the decoder outlives the
    // pipeline while a decode still runs.
    return start([decoder = m_decoder, picture] { return (*decoder)(picture); });
}

bool FramePipeline::submit(const QVideoFrame& frame) {
    return start([decoder = m_decoder, frame] {
        const QImage picture = frame.toImage();
        // A frame that cannot be converted gives no items, and the decoder is not called.
        return picture.isNull() ? QList<ScannedItem>() : (*decoder)(picture);
    });
}

bool FramePipeline::start(std::function<QList<ScannedItem>()> work) {
    if (m_busy)
        return false;
    m_busy = true;
    // Clears any discard left from earlier so the new decode is reported.
    m_discard = false;
    m_watcher.setFuture(QtConcurrent::run(std::move(work)));
    return true;
}

void FramePipeline::discardPending() {
    if (m_busy)
        m_discard = true;
}

void FramePipeline::finish() {
    m_busy = false;
    if (m_discard) {
        m_discard = false;
        return;
    }
    const QFuture<QList<ScannedItem>> future = m_watcher.future();
    if (future.resultCount() > 0)
        emit decoded(future.result());
}

} // namespace velk
