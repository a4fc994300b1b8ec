#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velk {

enum class CameraPosition { front, back };
enum class CameraType { wideAngle, ultraWide, telephoto };

// One camera of the phone, as the capture backend names it.
struct CameraDevice {
    QString id;
    CameraPosition position = CameraPosition::front;
    CameraType type = CameraType::wideAngle;

    friend bool operator==(const CameraDevice&, const CameraDevice&) = default;
};

// One capture session: at most one camera input and one microphone input, one photo output and one
// movie output. Used on the main thread; every call returns at once and results come as signals.
class CameraSession : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Inputs. A camera input that cannot be made or added leaves the session without one.
    virtual void removeInputs() = 0;
    virtual bool addCameraInput(const CameraDevice& device) = 0;
    virtual bool hasCameraInput() const = 0;
    // The default microphone; false when there is none or it cannot be added.
    virtual bool addAudioInput() = 0;

    // Outputs stay once added.
    virtual bool hasPhotoOutput() const = 0;
    virtual bool addPhotoOutput() = 0;
    virtual bool hasMovieOutput() const = 0;
    virtual bool addMovieOutput() = 0;

    // Starting a running session and stopping a stopped one do nothing.
    virtual void startRunning() = 0;
    virtual void stopRunning() = 0;
    virtual bool isRunning() const = 0;

    // Whether the photo output can fire the flash.
    virtual bool isFlashSupported() const = 0;
    // Asks for one photo: the number of the request taken, or none when the session cannot take
    // it now (no working camera, or the capture not ready for another). A request taken brings one
    // `photoCaptured` or one `photoFailed` with its number.
    virtual std::optional<int> capturePhoto(bool flash) = 0;

    // Records the camera (and the microphone when added) to `path`. False when the session cannot
    // record now (no movie output, not running); otherwise one `recordingFinished` follows.
    virtual bool startRecording(const QString& path) = 0;
    virtual void stopRecording() = 0;
    virtual bool isRecording() const = 0;

    // The size, in pixels, of the preview that shows `previewFrame`; pictures are made to fill it.
    virtual void setPreviewSize(QSize size) = 0;

signals:
    // The encoded photo of a request; empty when the camera gave no data.
    void photoCaptured(int request, const QByteArray& fileData);
    // A request taken by `capturePhoto` ended without a photo.
    void photoFailed(int request);
    // The session started or stopped running (a camera may start some time after it was asked).
    void runningChanged();
    // The end of a recording; `error` is empty when it succeeded, else the recorder's reason.
    void recordingFinished(const QString& error);
    // A picture of the live camera, while the session runs, made off the main thread; frames that
    // come while one is being made are dropped.
    void previewFrame(const QImage& frame);
};

// The phone's cameras: access, devices, device settings and capture sessions. Used on the main
// thread. Device settings take a device id; a device the backend cannot reach has no torch, no
// focus point and a lens position of 0.
class CameraBackend : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Asks for camera access; `answer` runs later on the main thread, unless `context` has gone.
    virtual void requestAccess(QObject* context, std::function<void(bool granted)> answer) = 0;

    // Whether the phone's cameras are known yet. They are listed in the background; until then
    // every lookup below finds none, and `devicesChanged` tells when they are known.
    virtual bool devicesListed() const = 0;

    // The built-in camera of that type at that position; none when the phone lacks it.
    virtual std::optional<CameraDevice> defaultDevice(CameraType type, CameraPosition position) const = 0;
    // The camera the system uses by default; none when there is no camera at all.
    virtual std::optional<CameraDevice> defaultVideoDevice() const = 0;

    virtual std::unique_ptr<CameraSession> createSession() = 0;

    virtual bool hasTorch(const QString& deviceId) const = 0;
    // False when the device cannot be locked for the change; the torch then keeps its state.
    virtual bool setTorch(const QString& deviceId, bool on) = 0;

    virtual bool isFocusPointSupported(const QString& deviceId) const = 0;
    // One automatic focus pass at `point` (0 to 1 on both axes of the camera's picture). False when
    // the device cannot be locked for the change.
    virtual bool focus(const QString& deviceId, QPointF point) = 0;

    // The focus lens position, 0.0 to 1.0.
    virtual float lensPosition(const QString& deviceId) const = 0;
    // Whether the device reports its focus lens position at all (else it always reads 0).
    virtual bool isLensPositionSupported(const QString& deviceId) const = 0;

signals:
    // The lens of that device moved.
    void lensPositionChanged(const QString& deviceId);
    // The phone's cameras were listed (for the first time, or again after a change).
    void devicesChanged();
};

} // namespace velk
