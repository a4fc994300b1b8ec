/*
 * Backs camera tests. FakeCameraBackend lists scripted devices with per-device features, answers
 * access requests, and tracks its sessions weakly, so torch availability depends on which cameras
 * are running. Each FakeCameraSession records its inputs and outputs and counts start and stop
 * calls. It queues photo requests, which the test answers in order with deliverPhoto or failPhoto.
 * Recordings end through finishRecording, which writes movieData on success.
 */
#include "FakeCameraBackend.h"

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace velk {

FakeCameraSession::FakeCameraSession(FakeCameraBackend& backend)
    : m_backend(backend) {}

void FakeCameraSession::removeInputs() {
    // Outputs stay added; only the inputs are removed.
    m_camera.reset();
    m_audio = false;
}

bool FakeCameraSession::addCameraInput(const CameraDevice& device) {
    // A device whose id is in broken cannot be added as an input.
    if (m_backend.broken.contains(device.id))
        return false;
    m_camera = device;
    return true;
}

bool FakeCameraSession::addAudioInput() {
    m_audio = m_backend.hasMicrophone;
    return m_audio;
}

bool FakeCameraSession::addPhotoOutput() {
    m_photoOutput = true;
    return true;
}

bool FakeCameraSession::addMovieOutput() {
    m_movieOutput = true;
    return true;
}

void FakeCameraSession::startRunning() {
    ++startRunningCalls;
    // Every call is counted, but runningChanged fires only on the change from stopped to running.
    if (std::exchange(m_running, true))
        return;
    emit runningChanged();
}

void FakeCameraSession::stopRunning() {
    if (!std::exchange(m_running, false))
        return;
    emit runningChanged();
}

bool FakeCameraSession::isFlashSupported() const {
    return m_photoOutput && m_camera && m_backend.isFlashSupported(m_camera->id);
}

std::optional<int> FakeCameraSession::capturePhoto(bool flash) {
    // A photo needs a running session, a camera, a photo output and readyForPhotos; otherwise no
    // id is returned.
    if (!m_running || !m_camera || !m_photoOutput || !readyForPhotos)
        return std::nullopt;
    photoRequests.append(flash);
    // Ids are the 1-based count of accepted requests, so the third accepted photo gets 3. Pending
    // ids queue in request order.
    m_pendingPhotos.append(int(photoRequests.size()));
    return m_pendingPhotos.last();
}

void FakeCameraSession::deliverPhoto(const QByteArray& fileData) {
    // Answers the oldest pending request; with none pending it reports id -1.
    emit photoCaptured(m_pendingPhotos.isEmpty() ? -1 : m_pendingPhotos.takeFirst(), fileData);
}

void FakeCameraSession::failPhoto() {
    if (!m_pendingPhotos.isEmpty())
        emit photoFailed(m_pendingPhotos.takeFirst());
}

bool FakeCameraSession::startRecording(const QString& path) {
    // Only one recording may run at a time, and it needs a movie output, a camera and a running
    // session.
    if (!m_movieOutput || !m_running || !m_camera || m_recordingPath)
        return false;
    m_recordingPath = path;
    recordingPaths.append(path);
    return true;
}

void FakeCameraSession::stopRecording() {
    ++stopRecordingCalls;
    // Without finishOnStop the recording stays open until the test calls finishRecording.
    if (finishOnStop && m_recordingPath)
        finishRecording(true);
}

void FakeCameraSession::finishRecording(bool succeeded) {
    if (!m_recordingPath)
        return;
    const QString path = *m_recordingPath;
    // The path is cleared before the file is written and the signal sent, so a receiver can start
    // the next recording.
    m_recordingPath.reset();
    if (succeeded) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(movieData);
    }
    // An empty string means success; a failure carries failureReason.
    emit recordingFinished(succeeded ? QString() : failureReason);
}

void FakeCameraBackend::addDevice(const CameraDevice& device, Features features) {
    m_devices.append(device);
    // A repeated id adds a second device entry but replaces the features stored under that id.
    m_features.insert(device.id, features);
}

void FakeCameraBackend::addPhoneCameras() {
    addDevice({QStringLiteral("front"), CameraPosition::front, CameraType::wideAngle});
    addDevice({QStringLiteral("wide"), CameraPosition::back, CameraType::wideAngle});
    addDevice({QStringLiteral("ultra"), CameraPosition::back, CameraType::ultraWide});
    addDevice({QStringLiteral("tele"), CameraPosition::back, CameraType::telephoto});
}

void FakeCameraBackend::setDevicesListed(bool listed) {
    m_listed = listed;
    // Only a change to listed sends the signal.
    if (listed)
        emit devicesChanged();
}

void FakeCameraBackend::requestAccess(QObject* context, std::function<void(bool granted)> answer) {
    ++accessRequests;
    // The answer arrives on a later event-loop turn and uses accessGranted as it was at the
    // request. It is dropped if context is destroyed first.
    QTimer::singleShot(0, context,
                       [answer = std::move(answer), granted = accessGranted] { answer(granted); });
}

std::optional<CameraDevice> FakeCameraBackend::defaultDevice(CameraType type, CameraPosition position) const {
    if (!m_listed)
        return std::nullopt;
    for (const CameraDevice& device : m_devices) {
        // Returns the first device added that matches both type and position.
        if (device.type == type && device.position == position)
            return device;
    }
    return std::nullopt;
}

std::optional<CameraDevice> FakeCameraBackend::defaultVideoDevice() const {
    if (!m_listed)
        return std::nullopt;
    for (const CameraDevice& device : m_devices) {
        if (device.id == m_defaultVideo)
            return device;
    }
    return std::nullopt;
}

std::unique_ptr<CameraSession> FakeCameraBackend::createSession() {
    auto session = std::make_unique<FakeCameraSession>(*this);
    lastSession = session.get();
    // Destroyed sessions are pruned here, so the list grows only with live sessions.
    m_sessions.removeAll(nullptr);
    m_sessions.append(session.get());
    return session;
}

bool FakeCameraBackend::hasTorch(const QString& deviceId) const {
    // As on Linux, a torch is known only on a camera that runs.
    if (!m_features.value(deviceId).torch)
        return false;
    return std::any_of(
        m_sessions.cbegin(), m_sessions.cend(), [&](const QPointer<FakeCameraSession>& session) {
            return session && session->isRunning() && session->camera() && session->camera()->id == deviceId;
        });
}

bool FakeCameraBackend::setTorch(const QString& deviceId, bool on) {
    // Devices whose id is in locked refuse torch changes even when a torch is available.
    if (!hasTorch(deviceId) || locked.contains(deviceId))
        return false;
    torchOn.insert(deviceId, on);
    return true;
}

bool FakeCameraBackend::isFocusPointSupported(const QString& deviceId) const {
    return m_features.value(deviceId).focusPoint;
}

bool FakeCameraBackend::focus(const QString& deviceId, QPointF point) {
    // Unsupported or locked devices refuse focus; accepted points are recorded in order.
    if (!isFocusPointSupported(deviceId) || locked.contains(deviceId))
        return false;
    focusRequests.append({deviceId, point});
    return true;
}

void FakeCameraBackend::moveLens(const QString& deviceId, float position) {
    // Accepts any device id without a feature check, then announces the change for that device.
    m_lensPositions.insert(deviceId, position);
    emit lensPositionChanged(deviceId);
}

} // namespace velk
