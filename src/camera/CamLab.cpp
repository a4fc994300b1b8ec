/*
 * Runs one capture session for a camera test screen. start asks for access, waits for the camera
 * listing if needed, then configure rebuilds the inputs for one lens and starts running; stop
 * undoes the run. Each photo request is tagged with its lens; the photo is decoded and analysed on
 * a worker, and published on the main thread only if it matches the lens of the last start. Lens
 * position changes are filtered to the watched device and read on a queued call. Each recording
 * carries a number that ties its five-second timer and its published result to it.
 */
#include "CamLab.h"

#include "PhotoAnalysis.h"
#include "platform/CameraBackend.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/Storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace velk {

using namespace std::chrono_literals;

namespace {

struct AnalysedPhoto {
    QImage picture;
    QString info;
};

// Runs on a worker: it touches no engine state and returns none when the bytes do not decode.
std::optional<AnalysedPhoto> analysePhoto(const QByteArray& fileData) {
    const std::optional<DecodedPhoto> photo = decodePhoto(fileData);
    if (!photo)
        return std::nullopt;
    return AnalysedPhoto{photo->picture, photoInfo(photo->displayedSize, analyze(photo->bitmap))};
}

} // namespace

CamLab::CamLab(Platform& platform, QObject* parent)
    : QObject(parent)
    , m_backend(*platform.camera)
    , m_clock(*platform.clock)
    , m_storage(*platform.storage)
    , m_session(m_backend.createSession()) {
    connect(&m_backend, &CameraBackend::lensPositionChanged, this, [this](const QString& deviceId) {
        // After stop clears m_observed, no device matches, so no position is read.
        if (m_observed != deviceId)
            return;
        // The position is read when this runs, not when the lens moved.
        QMetaObject::invokeMethod(
            this, [this, deviceId] { readLensPosition(deviceId); }, Qt::QueuedConnection);
    });
    connect(m_session.get(), &CameraSession::photoCaptured, this, &CamLab::handlePhoto);
    // A failed request leaves no lens entry behind in the hash.
    connect(m_session.get(), &CameraSession::photoFailed, this,
            [this](int request) { m_photoLenses.remove(request); });
    connect(m_session.get(), &CameraSession::recordingFinished, this, &CamLab::recordingFinished);
    connect(m_session.get(), &CameraSession::runningChanged, this, &CamLab::sessionChanged);
}

CamLab::~CamLab() = default;

void CamLab::setImage(const QImage& image) {
    // Clearing an image that is already cleared emits nothing; every other assignment emits.
    if (image.isNull() && m_image.isNull())
        return;
    m_image = image;
    emit imageChanged();
}

void CamLab::start(Lens lens, bool withAudio) {
    // Set before access is granted, so photos from an earlier lens are already filtered while the
    // request is pending.
    m_lens = lens;
    m_backend.requestAccess(this, [this, lens, withAudio](bool granted) {
        if (granted) {
            configureWhenListed(lens, withAudio);
        } else if (!m_denied) {
            m_denied = true;
            emit deniedChanged();
        }
    });
}

void CamLab::configureWhenListed(Lens lens, bool withAudio) {
    // Drops any earlier wait, so only the latest start configures the session.
    disconnect(m_listing);
    if (m_backend.devicesListed()) {
        configure(lens, withAudio);
        return;
    }
    // The cameras are listed in the background: before they are known no lens counts as missing.
    m_listing = connect(&m_backend, &CameraBackend::devicesChanged, this, [this, lens, withAudio] {
        // The listing may change more than once before it is complete; only the complete listing
        // configures.
        if (!m_backend.devicesListed())
            return;
        disconnect(m_listing);
        configure(lens, withAudio);
    });
}

void CamLab::configure(Lens lens, bool withAudio) {
    // The old camera input and its lens are cleared first, so a missing lens leaves the session
    // with no camera input.
    m_session->removeInputs();
    m_configuredLens.reset();
    const std::optional<CameraDevice> lensDevice = captureDevice(lens, m_backend);
    // Missing either when no device matches the lens or when the session refuses its input.
    m_lensMissing = !lensDevice || !m_session->addCameraInput(*lensDevice);
    m_microphoneMissing = false;
    if (m_lensMissing) {
        setInfo(rawText(lens) + QStringLiteral(" camera not present on this phone."));
        // Signalled without starting the session, so screens can show the missing lens.
        emit sessionChanged();
        return;
    }
    m_device = lensDevice;
    m_configuredLens = lens;
    if (withAudio)
        m_microphoneMissing = !m_session->addAudioInput();
    // Outputs are added once and kept across later configurations; the movie output is added only
    // for a start with audio.
    if (!m_session->hasPhotoOutput())
        m_session->addPhotoOutput();
    if (withAudio && !m_session->hasMovieOutput())
        m_session->addMovieOutput();
    // Watching starts before the session runs, so the first lens movement is already seen.
    observeLensPosition(lensDevice->id);
    m_session->startRunning();
    emit sessionChanged();
}

void CamLab::stop() {
    disconnect(m_listing);
    if (m_session->isRecording())
        m_session->stopRecording();
    setTorch(false);
    m_session->stopRunning();
    m_observed.reset();
}

void CamLab::setTorch(bool on) {
    // Before any lens is configured, the torch falls back to the default video device.
    const std::optional<CameraDevice> torchDevice = m_device ? m_device : m_backend.defaultVideoDevice();
    if (!torchDevice || !m_backend.hasTorch(torchDevice->id))
        return;
    // A device that cannot be locked keeps its torch as it was.
    m_backend.setTorch(torchDevice->id, on);
}

bool CamLab::capture(bool flash) {
    const std::optional<int> request = m_session->capturePhoto(flash && m_session->isFlashSupported());
    if (!request)
        return false;
    // Without a configured lens the request is left untagged, and handlePhoto then publishes it
    // for whatever lens is current.
    if (m_configuredLens)
        m_photoLenses.insert(*request, *m_configuredLens);
    return true;
}

void CamLab::focus(QPointF point) {
    if (!m_device || !m_backend.isFocusPointSupported(m_device->id))
        return;
    m_backend.focus(m_device->id, point);
}

void CamLab::recordFiveSeconds() {
    if (m_session->isRecording())
        return;
    // Without a private temporary directory there is nowhere to put the movie.
    const std::optional<QString> directory = m_storage.temporaryDirectory();
    if (!directory)
        return;
    const QString path = QDir(*directory).filePath(movieFileName);
    // The old movie is removed first, so the size check in recordingFinished can only see this
    // recording's file.
    QFile::remove(path);
    if (!m_session->startRecording(path))
        return;
    m_moviePath = path;
    // Incremented only after recording has started; the timer compares against it, so a stale
    // timer from an earlier recording does nothing.
    const int number = ++m_recordingNumber;
    // The error is cleared while a recording runs, as recordingError promises.
    setRecordingError(QString());
    setRecording(true);
    m_clock.callAfter(5s, this, [this, number] {
        // Only this recording: a later one runs its own five seconds.
        if (number == m_recordingNumber && m_session->isRecording())
            m_session->stopRecording();
    });
}

void CamLab::observeLensPosition(const QString& deviceId) {
    m_observed = deviceId;
}

void CamLab::readLensPosition(const QString& deviceId) {
    const float position = m_backend.lensPosition(deviceId);
    // An unchanged position emits nothing.
    if (position == m_lensPos)
        return;
    m_lensPos = position;
    emit lensPosChanged();
}

void CamLab::handlePhoto(int request, const QByteArray& fileData) {
    // A photo nobody here asked for counts for the lens of the moment.
    const std::optional<Lens> lens =
        m_photoLenses.contains(request) ? std::optional<Lens>(m_photoLenses.take(request)) : std::nullopt;
    // The watcher goes with the engine, so a photo judged after it is gone is dropped.
    auto* watcher = new QFutureWatcher<std::optional<AnalysedPhoto>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, lens] {
        const std::optional<AnalysedPhoto> photo = watcher->result();
        watcher->deleteLater();
        // A tagged photo whose lens differs from the last start is dropped, leaving the previous
        // image and info in place.
        if (photo && (!lens || lens == m_lens))
            showPhoto(photo->picture, photo->info);
    });
    // The bytes are handed to the worker; the result comes back through the watcher on this
    // object's thread.
    watcher->setFuture(QtConcurrent::run(analysePhoto, fileData));
}

void CamLab::showPhoto(const QImage& picture, const QString& info) {
    m_image = picture;
    emit imageChanged();
    setInfo(info);
}

void CamLab::recordingFinished(const QString& error) {
    // A finish that arrives while no recording is under way is ignored.
    if (!m_recording)
        return;
    // Only a recording that wrote its file is published; a failed one would replay an older movie.
    const QFileInfo file(m_moviePath);
    if (!error.isEmpty())
        setRecordingError(error);
    else if (!file.isFile() || file.size() == 0)
        setRecordingError(QStringLiteral("the movie file is empty"));
    setRecording(false);
    if (!m_recordingError.isEmpty())
        return;
    const QUrl url = QUrl::fromLocalFile(m_moviePath);
    // The path is the same every time, so usually only the first success changes the URL;
    // movieNumber signals each success.
    if (url != m_movieURL) {
        m_movieURL = url;
        emit movieURLChanged();
    }
    // For example, if the first recording succeeds and the second fails, movieNumber stays 1; a
    // successful third then sets it to 3.
    m_movieNumber = m_recordingNumber;
    emit movieNumberChanged();
}

void CamLab::setInfo(const QString& info) {
    if (info == m_info)
        return;
    m_info = info;
    emit infoChanged();
}

void CamLab::setRecordingError(const QString& error) {
    if (error == m_recordingError)
        return;
    m_recordingError = error;
    emit recordingErrorChanged();
}

void CamLab::setRecording(bool recording) {
    if (recording == m_recording)
        return;
    m_recording = recording;
    emit recordingChanged();
}

} // namespace velk
