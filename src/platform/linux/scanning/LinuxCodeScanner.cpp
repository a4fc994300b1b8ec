/*
 * Runs one camera scan: the camera's pictures go through the capture session into either the
 * preview widget's sink or the scanner's own sink, then to the frame pipeline that decodes them
 * off the main thread, and the decoded items are split by the sightings into new and updated ones
 * before being emitted. Frames are dropped while not scanning, while the pipeline reports busy, or
 * when invalid. `start` must succeed before any frame is used; `stop` discards pending work; a
 * camera error while scanning stops the scan and reports failure.
 */
#include "platform/linux/scanning/LinuxCodeScanner.h"

#include "platform/linux/scanning/FrameDecoder.h"

#include <QCamera>
#include <QPalette>
#include <QVideoFrame>
#include <QVideoWidget>

namespace velk {

namespace {

// Held by a shared pointer, so every copy of the returned function uses this one decoder.
FramePipeline::Decoder decoderFor(const ScanOptions& options) {
    // Copied into the worker task by the pipeline; the decoder keeps its text engine between pictures.
    auto decoder = std::make_shared<FrameDecoder>(options);
    return [decoder](const QImage& picture) { return decoder->decode(picture); };
}

} // namespace

LinuxCodeScanner::LinuxCodeScanner(const ScanOptions& options, const QCameraDevice& device)
    : m_options(options)
    , m_pipeline(decoderFor(options)) {
    // A null device leaves `m_camera` empty, so `start` returns false and no frames ever arrive.
    if (!device.isNull()) {
        m_camera = std::make_unique<QCamera>(device);
        m_session.setCamera(m_camera.get());
        connect(m_camera.get(), &QCamera::errorOccurred, this, &LinuxCodeScanner::handleCameraError);
    }
    // Gives the session an output before any preview exists, so a started camera feeds
    // `handleFrame` through `m_sink`.
    showPreviewOrSink();
    connect(&m_pipeline, &FramePipeline::decoded, this, &LinuxCodeScanner::handleDecoded);
}

LinuxCodeScanner::~LinuxCodeScanner() {
    // Stopping first means no decoded result is emitted during teardown; the session is then
    // emptied so it points at neither sink nor camera.
    stop();
    disconnect(m_frames);
    m_session.setVideoOutput(nullptr);
    m_session.setCamera(nullptr);
}

bool LinuxCodeScanner::start() {
    if (m_scanning)
        return true;
    if (!m_camera || !m_camera->isAvailable())
        return false;
    // Reset so items seen in an earlier scan count as added again.
    m_sightings.reset();
    m_camera->start();
    // A camera that fails at once is stopped again and the scanner stays idle.
    if (m_camera->error() != QCamera::NoError) {
        m_camera->stop();
        return false;
    }
    m_scanning = true;
    return true;
}

void LinuxCodeScanner::stop() {
    if (!m_scanning)
        return;
    m_scanning = false;
    // Results still in flight are also ignored by `handleDecoded` once `m_scanning` is false.
    m_pipeline.discardPending();
    if (m_camera)
        m_camera->stop();
}

QWidget* LinuxCodeScanner::createPreview(QWidget* parent) {
    auto* preview = new QVideoWidget(parent);
    preview->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    QPalette palette = preview->palette();
    palette.setColor(QPalette::Window, Qt::black);
    preview->setPalette(palette);
    preview->setAutoFillBackground(true);
    // A QPointer turns null when the widget is destroyed, which `showPreviewOrSink` relies on.
    m_preview = preview;
    // Once the preview is gone, the pictures go back to the scanner's own sink.
    connect(preview, &QObject::destroyed, this, &LinuxCodeScanner::showPreviewOrSink, Qt::QueuedConnection);
    showPreviewOrSink();
    return preview;
}

void LinuxCodeScanner::showPreviewOrSink() {
    if (m_preview) {
        m_session.setVideoOutput(m_preview.data());
        takeFramesFrom(m_preview->videoSink());
    } else {
        m_session.setVideoSink(&m_sink);
        takeFramesFrom(&m_sink);
    }
}

void LinuxCodeScanner::takeFramesFrom(QVideoSink* sink) {
    // Only one sink feeds `handleFrame` at a time; a null sink leaves none connected.
    disconnect(m_frames);
    if (sink)
        m_frames = connect(sink, &QVideoSink::videoFrameChanged, this, &LinuxCodeScanner::handleFrame);
}

void LinuxCodeScanner::handleFrame(const QVideoFrame& frame) {
    if (!m_scanning || m_pipeline.isBusy() || !frame.isValid())
        return;
    // Converted to a picture on the decoding worker, not here on the main thread.
    m_pipeline.submit(frame);
}

void LinuxCodeScanner::handleDecoded(const QList<ScannedItem>& items) {
    // Results that arrive after `stop` are dropped.
    if (!m_scanning)
        return;
    const ScanSightings::Sorted sorted = m_sightings.sort(items);
    if (!sorted.added.isEmpty())
        emit itemsAdded(sorted.added);
    if (!sorted.updated.isEmpty())
        emit itemsUpdated(sorted.updated);
}

void LinuxCodeScanner::handleCameraError() {
    if (!m_scanning)
        return;
    // Stopped before `failed` is emitted, so listeners already see `isScanning` false.
    stop();
    emit failed();
}

} // namespace velk
