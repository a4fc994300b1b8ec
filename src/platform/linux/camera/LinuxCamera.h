#pragma once

#include "platform/CameraBackend.h"
#include "platform/linux/camera/LinuxCameraList.h"
#include "platform/linux/camera/PreviewFrames.h"

#include <QAudioInput>
#include <QCamera>
#include <QImageCapture>
#include <QList>
#include <QMediaCaptureSession>
#include <QMediaRecorder>
#include <QPointer>
#include <QVideoSink>

namespace velk {

class LinuxCameraBackend;

// A capture session on Qt Multimedia: the camera and the default microphone in, photos through
// `QImageCapture`, movies through `QMediaRecorder` (QuickTime, H.264 and AAC) and the live picture
// through a video sink.
class LinuxCameraSession final : public CameraSession {
    Q_OBJECT

public:
    explicit LinuxCameraSession(LinuxCameraBackend& backend);
    ~LinuxCameraSession() override;

    void removeInputs() override;
    bool addCameraInput(const CameraDevice& device) override;
    bool hasCameraInput() const override { return m_camera != nullptr; }
    bool addAudioInput() override;
    bool hasPhotoOutput() const override { return m_photo != nullptr; }
    bool addPhotoOutput() override;
    bool hasMovieOutput() const override { return m_recorder != nullptr; }
    bool addMovieOutput() override;
    void startRunning() override;
    void stopRunning() override;
    bool isRunning() const override;
    bool isFlashSupported() const override;
    std::optional<int> capturePhoto(bool flash) override;
    bool startRecording(const QString& path) override;
    void stopRecording() override;
    bool isRecording() const override { return m_recording; }
    void setPreviewSize(QSize size) override { m_preview.setSize(size); }

    // The camera of this session when it shows `deviceId`.
    QCamera* cameraFor(const QString& deviceId) const;

private:
    void handleFrame(const QVideoFrame& frame);
    void handleImage(int id, const QImage& image);
    void handlePhotoError(int id);
    void handleRecorderState(QMediaRecorder::RecorderState state);
    void handleRecorderError(const QString& reason);
    void endRecording();

    LinuxCameraBackend& m_backend;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    PreviewFrames m_preview;
    std::unique_ptr<QCamera> m_camera;
    QString m_cameraId;
    std::unique_ptr<QAudioInput> m_audio;
    std::unique_ptr<QImageCapture> m_photo;
    std::unique_ptr<QMediaRecorder> m_recorder;
    bool m_recording = false;
    // The recorder's reason when the recording under way failed; empty while it goes well.
    QString m_recordingError;
};

// The cameras of this machine as Qt Multimedia lists them, read from the camera list that is kept
// in the background. A camera that reports no position (a V4L2 webcam) counts as a front camera,
// and every camera as a wide-angle one. Camera access is always granted: the system has no camera
// permission for the app. Torch, focus point and lens position are offered only where the live
// camera says it has them.
class LinuxCameraBackend final : public CameraBackend {
    Q_OBJECT

public:
    // Given no list, the backend makes one of its own.
    explicit LinuxCameraBackend(std::shared_ptr<LinuxCameraList> cameras = {}, QObject* parent = nullptr);

    void requestAccess(QObject* context, std::function<void(bool granted)> answer) override;
    bool devicesListed() const override { return m_cameras->isListed(); }
    std::optional<CameraDevice> defaultDevice(CameraType type, CameraPosition position) const override;
    std::optional<CameraDevice> defaultVideoDevice() const override;
    std::unique_ptr<CameraSession> createSession() override;
    bool hasTorch(const QString& deviceId) const override;
    bool setTorch(const QString& deviceId, bool on) override;
    bool isFocusPointSupported(const QString& deviceId) const override;
    bool focus(const QString& deviceId, QPointF point) override;
    float lensPosition(const QString& deviceId) const override;
    bool isLensPositionSupported(const QString& deviceId) const override;

private:
    friend class LinuxCameraSession;
    QCamera* liveCamera(const QString& deviceId) const;
    void cameraAdded(LinuxCameraSession* session, QCamera* camera, const QString& deviceId);

    std::shared_ptr<LinuxCameraList> m_cameras;
    QList<QPointer<LinuxCameraSession>> m_sessions;
};

} // namespace velk
