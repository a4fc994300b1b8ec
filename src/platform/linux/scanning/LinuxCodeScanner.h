#pragma once

#include "platform/CodeScanner.h"
#include "platform/ScanSightings.h"
#include "platform/linux/camera/FramePipeline.h"

#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QPointer>
#include <QVideoSink>
#include <memory>

class QCamera;
class QVideoFrame;
class QVideoWidget;

namespace velk {

// A scanner on a camera of this machine (Qt Multimedia), decoding its pictures with `FrameDecoder`.
// Without a camera device it starts nothing and its preview stays black.
class LinuxCodeScanner final : public CodeScanner {
    Q_OBJECT

public:
    LinuxCodeScanner(const ScanOptions& options, const QCameraDevice& device);
    ~LinuxCodeScanner() override;

    ScanOptions options() const override { return m_options; }
    bool start() override;
    void stop() override;
    bool isScanning() const override { return m_scanning; }
    QWidget* createPreview(QWidget* parent) override;

private:
    void takeFramesFrom(QVideoSink* sink);
    void showPreviewOrSink();
    void handleFrame(const QVideoFrame& frame);
    void handleDecoded(const QList<ScannedItem>& items);
    void handleCameraError();

    ScanOptions m_options;
    std::unique_ptr<QCamera> m_camera;
    QMediaCaptureSession m_session;
    // Receives the pictures while no preview is shown.
    QVideoSink m_sink;
    QPointer<QVideoWidget> m_preview;
    QMetaObject::Connection m_frames;
    FramePipeline m_pipeline;
    ScanSightings m_sightings;
    bool m_scanning = false;
};

} // namespace velk
