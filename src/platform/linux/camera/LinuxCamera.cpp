/*
 * Implements camera sessions and the camera backend on Qt Multimedia. A LinuxCameraSession wires
 * one capture session to an optional camera, microphone, still capture and recorder. It passes
 * video-sink frames to a preview pipeline only while someone listens for them. Photos are
 * JPEG-encoded on a worker, and a recording reports its end on a later event-loop turn.
 * LinuxCameraBackend lists devices from a shared camera list and keeps weak pointers to the
 * sessions it creates. It answers torch, focus and lens queries through whichever live session
 * currently holds the camera for a device id.
 */
#include "platform/linux/camera/LinuxCamera.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QFutureWatcher>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMetaMethod>
#include <QUrl>
#include <QVideoFrame>
#include <QtConcurrent/QtConcurrentRun>

namespace velk {

namespace {

// Every camera maps to wide-angle, and its id is the Qt device id read as UTF-8; addCameraInput
// looks that id up again in the list.
CameraDevice cameraDevice(const QCameraDevice& device) {
    // A webcam reports no position: it faces the operator, as a front camera does.
    const CameraPosition position =
        device.position() == QCameraDevice::BackFace ? CameraPosition::back : CameraPosition::front;
    return {QString::fromUtf8(device.id()), position, CameraType::wideAngle};
}

QByteArray jpegData(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Encoded at quality 92 on Qt's 0 to 100 scale into the in-memory buffer.
    image.save(&buffer, "JPEG", 92);
    return data;
}

} // namespace

LinuxCameraSession::LinuxCameraSession(LinuxCameraBackend& backend)
    : m_backend(backend) {
    // Every frame reaching the private sink goes to handleFrame; pictures decoded by m_preview are
    // re-emitted as previewFrame.
    m_session.setVideoSink(&m_sink);
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, &LinuxCameraSession::handleFrame);
    connect(&m_preview, &PreviewFrames::pictureReady, this, &CameraSession::previewFrame);
}

LinuxCameraSession::~LinuxCameraSession() {
    // Signals are cut first, so stopping the recorder here triggers no state or error handling in
    // a session being destroyed. Then inputs and outputs are detached from the capture session
    // before their owners go.
    disconnect();
    if (m_recorder) {
        m_recorder->disconnect(this);
        m_recorder->stop();
    }
    m_session.setRecorder(nullptr);
    m_session.setImageCapture(nullptr);
    m_session.setAudioInput(nullptr);
    m_session.setCamera(nullptr);
    m_session.setVideoSink(nullptr);
}

void LinuxCameraSession::removeInputs() {
    // The camera is detached from the session before it is destroyed, and its id is cleared so
    // that cameraFor stops matching it.
    m_session.setCamera(nullptr);
    m_camera.reset();
    m_cameraId.clear();
    m_session.setAudioInput(nullptr);
    m_audio.reset();
}

bool LinuxCameraSession::addCameraInput(const CameraDevice& device) {
    // A device id the list does not know gives a null device, and the input is refused, leaving
    // any current camera in place.
    const QCameraDevice qt = m_backend.m_cameras->device(device.id);
    if (qt.isNull())
        return false;
    auto camera = std::make_unique<QCamera>(qt);
    // A camera with a construction error is refused before it can replace the current one.
    if (camera->error() != QCamera::NoError)
        return false;
    m_camera = std::move(camera);
    m_cameraId = device.id;
    // The camera's torch and other features are known once it runs.
    connect(m_camera.get(), &QCamera::activeChanged, this, &CameraSession::runningChanged);
    m_session.setCamera(m_camera.get());
    // Lets the backend forward this camera's focus-distance changes as lensPositionChanged for the
    // device id.
    m_backend.cameraAdded(this, m_camera.get(), device.id);
    return true;
}

bool LinuxCameraSession::addAudioInput() {
    const QAudioDevice microphone = QMediaDevices::defaultAudioInput();
    if (microphone.isNull())
        return false;
    m_audio = std::make_unique<QAudioInput>(microphone);
    m_session.setAudioInput(m_audio.get());
    return true;
}

bool LinuxCameraSession::addPhotoOutput() {
    m_photo = std::make_unique<QImageCapture>();
    connect(m_photo.get(), &QImageCapture::imageCaptured, this, &LinuxCameraSession::handleImage);
    connect(m_photo.get(), &QImageCapture::errorOccurred, this,
            [this](int id, QImageCapture::Error, const QString&) { handlePhotoError(id); });
    m_session.setImageCapture(m_photo.get());
    return true;
}

bool LinuxCameraSession::addMovieOutput() {
    m_recorder = std::make_unique<QMediaRecorder>();
    QMediaFormat format(QMediaFormat::QuickTime);
    format.setVideoCodec(QMediaFormat::VideoCodec::H264);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    m_recorder->setMediaFormat(format);
    m_recorder->setQuality(QMediaRecorder::HighQuality);
    connect(m_recorder.get(), &QMediaRecorder::recorderStateChanged, this,
            &LinuxCameraSession::handleRecorderState);
    connect(m_recorder.get(), &QMediaRecorder::errorOccurred, this,
            [this](QMediaRecorder::Error, const QString& reason) { handleRecorderError(reason); });
    m_session.setRecorder(m_recorder.get());
    return true;
}

void LinuxCameraSession::startRunning() {
    if (m_camera)
        m_camera->start();
}

void LinuxCameraSession::stopRunning() {
    if (m_camera)
        m_camera->stop();
}

bool LinuxCameraSession::isRunning() const {
    return m_camera && m_camera->isActive();
}

bool LinuxCameraSession::isFlashSupported() const {
    return m_photo && m_camera && m_camera->isFlashModeSupported(QCamera::FlashOn);
}

std::optional<int> LinuxCameraSession::capturePhoto(bool flash) {
    // Without a working camera there is nothing to take the photo with; a capture that is not
    // ready takes no request.
    if (!m_photo || !m_camera || !m_photo->isReadyForCapture())
        return std::nullopt;
    // The flash mode is set only when the camera supports flash, so a camera without one still
    // takes the photo.
    if (m_camera->isFlashModeSupported(QCamera::FlashOn))
        m_camera->setFlashMode(flash ? QCamera::FlashOn : QCamera::FlashOff);
    const int id = m_photo->capture();
    // A negative id from capture means the request was not taken, and it becomes none.
    return id < 0 ? std::nullopt : std::optional<int>(id);
}

void LinuxCameraSession::handlePhotoError(int id) {
    // An error of a request that was never taken (id -1) answers none.
    if (id >= 0)
        emit photoFailed(id);
}

void LinuxCameraSession::handleImage(int id, const QImage& image) {
    // The photo is encoded off the main thread, as the camera of a phone hands over file data.
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    // The watcher is parented to the session and deletes itself after its result is read.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id] {
        watcher->deleteLater();
        emit photoCaptured(id, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(jpegData, image));
}

bool LinuxCameraSession::startRecording(const QString& path) {
    // Refused without a recorder, while the camera is not running, or while a recording is already
    // under way.
    if (!m_recorder || !isRunning() || m_recording)
        return false;
    // Set before record, so an error raised inside record is already treated as part of this
    // recording and ends it.
    m_recording = true;
    m_recordingError.clear();
    m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
    m_recorder->record();
    return true;
}

void LinuxCameraSession::stopRecording() {
    if (m_recorder && m_recording)
        m_recorder->stop();
}

void LinuxCameraSession::handleRecorderState(QMediaRecorder::RecorderState state) {
    if (state == QMediaRecorder::StoppedState && m_recording)
        endRecording();
}

void LinuxCameraSession::handleRecorderError(const QString& reason) {
    // The kept text becomes the argument of recordingFinished; an empty reason gets a generic one,
    // so the finish carries a non-empty error.
    m_recordingError = reason.isEmpty() ? QStringLiteral("the recorder reported an error") : reason;
    // An error may come before the recorder ever records, and then no stopped state follows.
    if (m_recording && m_recorder->recorderState() == QMediaRecorder::StoppedState)
        endRecording();
}

void LinuxCameraSession::endRecording() {
    m_recording = false;
    // Reported on a later turn: the recorder may fail inside `record`, before the caller has
    // taken note of the start.
    QMetaObject::invokeMethod(
        this, [this, error = m_recordingError] { emit recordingFinished(error); }, Qt::QueuedConnection);
}

QCamera* LinuxCameraSession::cameraFor(const QString& deviceId) const {
    return m_camera && m_cameraId == deviceId ? m_camera.get() : nullptr;
}

void LinuxCameraSession::handleFrame(const QVideoFrame& frame) {
    static const QMetaMethod previewSignal = QMetaMethod::fromSignal(&CameraSession::previewFrame);
    // Converting a frame costs; only a shown preview needs it, and it is done on a worker.
    if (!frame.isValid() || !isSignalConnected(previewSignal))
        return;
    // The returned flag is ignored: a frame that arrives while the previous one is still being
    // decoded is simply dropped.
    m_preview.submit(frame);
}

LinuxCameraBackend::LinuxCameraBackend(std::shared_ptr<LinuxCameraList> cameras, QObject* parent)
    : CameraBackend(parent)
    , m_cameras(cameras ? std::move(cameras) : std::make_shared<LinuxCameraList>()) {
    connect(m_cameras.get(), &LinuxCameraList::changed, this, &CameraBackend::devicesChanged);
}

void LinuxCameraBackend::requestAccess(QObject* context, std::function<void(bool granted)> answer) {
    // Access is always granted, answered on a later turn through the context's event loop rather
    // than inside this call.
    QMetaObject::invokeMethod(
        context, [answer = std::move(answer)] { answer(true); }, Qt::QueuedConnection);
}

std::optional<CameraDevice> LinuxCameraBackend::defaultDevice(CameraType type,
                                                              CameraPosition position) const {
    // Qt names no lens types: every camera here counts as a wide-angle one.
    if (type != CameraType::wideAngle)
        return std::nullopt;
    const CameraListing& listing = m_cameras->listing();
    // The default camera wins if it faces the wanted way; otherwise the first listed camera with
    // that position is chosen. For example, asking for back with a front default webcam and one
    // back camera returns the back camera.
    const QCameraDevice& preferred = listing.defaultDevice;
    if (!preferred.isNull() && cameraDevice(preferred).position == position)
        return cameraDevice(preferred);
    for (const QCameraDevice& device : listing.devices) {
        if (cameraDevice(device).position == position)
            return cameraDevice(device);
    }
    return std::nullopt;
}

std::optional<CameraDevice> LinuxCameraBackend::defaultVideoDevice() const {
    const QCameraDevice& device = m_cameras->listing().defaultDevice;
    if (device.isNull())
        return std::nullopt;
    return cameraDevice(device);
}

std::unique_ptr<CameraSession> LinuxCameraBackend::createSession() {
    auto session = std::make_unique<LinuxCameraSession>(*this);
    // Destroyed sessions leave null QPointers behind; pruning them here keeps the list from
    // growing with every session.
    m_sessions.removeAll(nullptr);
    m_sessions.append(session.get());
    return session;
}

QCamera* LinuxCameraBackend::liveCamera(const QString& deviceId) const {
    // The first live session whose current camera has this id supplies it; with none, every query
    // below answers false or 0.
    for (const QPointer<LinuxCameraSession>& session : m_sessions) {
        if (session) {
            if (QCamera* camera = session->cameraFor(deviceId))
                return camera;
        }
    }
    return nullptr;
}

void LinuxCameraBackend::cameraAdded(LinuxCameraSession*, QCamera* camera, const QString& deviceId) {
    connect(camera, &QCamera::focusDistanceChanged, this,
            [this, deviceId] { emit lensPositionChanged(deviceId); });
}

bool LinuxCameraBackend::hasTorch(const QString& deviceId) const {
    const QCamera* camera = liveCamera(deviceId);
    return camera && camera->isTorchModeSupported(QCamera::TorchOn);
}

bool LinuxCameraBackend::setTorch(const QString& deviceId, bool on) {
    QCamera* camera = liveCamera(deviceId);
    if (!camera || !camera->isTorchModeSupported(QCamera::TorchOn))
        return false;
    camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    return true;
}

bool LinuxCameraBackend::isFocusPointSupported(const QString& deviceId) const {
    const QCamera* camera = liveCamera(deviceId);
    return camera && camera->supportedFeatures().testFlag(QCamera::Feature::CustomFocusPoint) &&
           camera->isFocusModeSupported(QCamera::FocusModeAuto);
}

bool LinuxCameraBackend::focus(const QString& deviceId, QPointF point) {
    if (!isFocusPointSupported(deviceId))
        return false;
    QCamera* camera = liveCamera(deviceId);
    // Support was checked just above, so camera is not null here; the point is set and then auto
    // focus is switched on.
    camera->setCustomFocusPoint(point);
    camera->setFocusMode(QCamera::FocusModeAuto);
    return true;
}

float LinuxCameraBackend::lensPosition(const QString& deviceId) const {
    if (!isLensPositionSupported(deviceId))
        return 0;
    return liveCamera(deviceId)->focusDistance();
}

bool LinuxCameraBackend::isLensPositionSupported(const QString& deviceId) const {
    const QCamera* camera = liveCamera(deviceId);
    return camera && camera->supportedFeatures().testFlag(QCamera::Feature::FocusDistance);
}

} // namespace velk
