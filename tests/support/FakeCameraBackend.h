#pragma once

#include "platform/CameraBackend.h"

#include <QHash>
#include <QList>
#include <QPointer>

namespace velk {

class FakeCameraBackend;

// What a fake camera offers besides its picture.
struct FakeCameraFeatures {
    bool torch = false;
    bool focusPoint = false;
    bool flash = false;
    bool lensPosition = true;
};

// A session that records what the engine asks of it; the test delivers photos and ends recordings.
class FakeCameraSession final : public CameraSession {
    Q_OBJECT

public:
    explicit FakeCameraSession(FakeCameraBackend& backend);

    void removeInputs() override;
    bool addCameraInput(const CameraDevice& device) override;
    bool hasCameraInput() const override { return m_camera.has_value(); }
    bool addAudioInput() override;
    bool hasPhotoOutput() const override { return m_photoOutput; }
    bool addPhotoOutput() override;
    bool hasMovieOutput() const override { return m_movieOutput; }
    bool addMovieOutput() override;
    void startRunning() override;
    void stopRunning() override;
    bool isRunning() const override { return m_running; }
    bool isFlashSupported() const override;
    // Taken while the session runs with a camera and its photo output and is ready for a photo.
    std::optional<int> capturePhoto(bool flash) override;
    bool startRecording(const QString& path) override;
    void stopRecording() override;
    bool isRecording() const override { return m_recordingPath.has_value(); }
    void setPreviewSize(QSize size) override { previewSize = size; }

    // Scripted events. A photo answers the oldest request taken, or none when none is waiting; a
    // failure answers the oldest request.
    void deliverPhoto(const QByteArray& fileData);
    void failPhoto();
    void deliverPreview(const QImage& frame) { emit previewFrame(frame); }
    // Ends the recording under way: writes its file when it succeeds, else reports `failureReason`.
    void finishRecording(bool succeeded);

    std::optional<CameraDevice> camera() const { return m_camera; }
    // The size the preview last asked for.
    QSize previewSize;
    bool hasAudioInput() const { return m_audio; }
    // The flash setting of each photo request taken.
    QList<bool> photoRequests;
    // Whether the capture is ready for another photo; while it is not, requests are refused.
    bool readyForPhotos = true;
    // Every recording path started, and how many stops were asked.
    QStringList recordingPaths;
    int stopRecordingCalls = 0;
    int startRunningCalls = 0;
    // Ends each recording as soon as it is stopped (the default), or leaves that to the test.
    bool finishOnStop = true;
    // What a recording that succeeds writes to its file (a real movie where a test plays it).
    QByteArray movieData = QByteArrayLiteral("moov");
    QString failureReason = QStringLiteral("Not enough space on the device");

private:
    FakeCameraBackend& m_backend;
    std::optional<CameraDevice> m_camera;
    bool m_audio = false;
    bool m_photoOutput = false;
    bool m_movieOutput = false;
    bool m_running = false;
    std::optional<QString> m_recordingPath;
    // The numbers of the photo requests taken and not yet answered, oldest first.
    QList<int> m_pendingPhotos;
};

// Cameras the test lists, with their torches, focus and lens positions; camera access answered as
// the test sets it, on a later turn of the event loop. As on Linux, a camera's torch is known only
// while a session runs that camera.
class FakeCameraBackend final : public CameraBackend {
    Q_OBJECT

public:
    using Features = FakeCameraFeatures;

    void addDevice(const CameraDevice& device, Features features = {});
    // The phone's usual set: front, rear main, ultra-wide and telephoto, none with a torch.
    void addPhoneCameras();
    void setDefaultVideoDevice(const QString& id) { m_defaultVideo = id; }
    // Whether the cameras have been listed (the default); until they are, no lookup finds one.
    // Listing them announces it, as the background listing does.
    void setDevicesListed(bool listed);

    void requestAccess(QObject* context, std::function<void(bool granted)> answer) override;
    bool devicesListed() const override { return m_listed; }
    std::optional<CameraDevice> defaultDevice(CameraType type, CameraPosition position) const override;
    std::optional<CameraDevice> defaultVideoDevice() const override;
    std::unique_ptr<CameraSession> createSession() override;
    bool hasTorch(const QString& deviceId) const override;
    bool setTorch(const QString& deviceId, bool on) override;
    bool isFocusPointSupported(const QString& deviceId) const override;
    bool focus(const QString& deviceId, QPointF point) override;
    float lensPosition(const QString& deviceId) const override { return m_lensPositions.value(deviceId); }
    bool isLensPositionSupported(const QString& deviceId) const override {
        return m_features.value(deviceId).lensPosition;
    }

    // Moves a device's lens and reports it.
    void moveLens(const QString& deviceId, float position);
    bool isFlashSupported(const QString& deviceId) const { return m_features.value(deviceId).flash; }

    bool accessGranted = true;
    // Whether a session finds a default microphone to add.
    bool hasMicrophone = true;
    // Devices that cannot be locked for a change.
    QStringList locked;
    // Devices whose input cannot be made.
    QStringList broken;
    QHash<QString, bool> torchOn;
    QList<std::pair<QString, QPointF>> focusRequests;
    int accessRequests = 0;
    QPointer<FakeCameraSession> lastSession;

private:
    QList<CameraDevice> m_devices;
    QHash<QString, Features> m_features;
    QHash<QString, float> m_lensPositions;
    QString m_defaultVideo;
    bool m_listed = true;
    QList<QPointer<FakeCameraSession>> m_sessions;
};

} // namespace velk
