#include "platform/linux/LazyDevices.h"

#include "platform/MoviePlayer.h"
#include "platform/linux/AfterFirstPaint.h"
#include "platform/linux/DeviceModule.h"

#include <QFutureWatcher>
#include <QtConcurrent>

namespace velk {

using namespace std::chrono_literals;

LazyDevices::LazyDevices(Make make, std::function<void()> load, QObject* parent)
    : QObject(parent)
    , m_make(std::move(make))
    , m_load(std::move(load)) {}

LazyDevices::~LazyDevices() = default;

std::shared_ptr<LazyDevices> LazyDevices::fromModule() {
    return std::make_shared<LazyDevices>(makeModuleDeviceServices, loadDeviceModule);
}

void LazyDevices::makeAfterFirstPaint() {
    new AfterFirstPaint([this] { load(); }, 2s, this);
}

void LazyDevices::load() {
    if (isMade() || m_loading)
        return;
    if (!m_load) {
        services();
        return;
    }
    // The libraries are read on a worker; the services are made here once they are in.
    m_loading = true;
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        watcher->deleteLater();
        services();
    });
    watcher->setFuture(QtConcurrent::run(m_load));
}

DeviceServices& LazyDevices::services() {
    if (!m_services) {
        m_services = m_make();
        emit made();
    }
    return *m_services;
}

void LazyDevices::whenMade(QObject* context, std::function<void()> call) {
    if (isMade()) {
        call();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &LazyDevices::made, context, [connection, call = std::move(call)] {
        QObject::disconnect(*connection);
        call();
    });
}

// --- Cameras ---

LazyCameraBackend::LazyCameraBackend(std::shared_ptr<LazyDevices> devices, QObject* parent)
    : CameraBackend(parent)
    , m_devices(std::move(devices)) {
    m_devices->whenMade(this, [this] {
        connect(&real(), &CameraBackend::lensPositionChanged, this, &CameraBackend::lensPositionChanged);
        connect(&real(), &CameraBackend::devicesChanged, this, &CameraBackend::devicesChanged);
    });
}

void LazyCameraBackend::requestAccess(QObject* context, std::function<void(bool)> answer) {
    real().requestAccess(context, std::move(answer));
}

bool LazyCameraBackend::devicesListed() const {
    return real().devicesListed();
}

std::optional<CameraDevice> LazyCameraBackend::defaultDevice(CameraType type, CameraPosition position) const {
    return real().defaultDevice(type, position);
}

std::optional<CameraDevice> LazyCameraBackend::defaultVideoDevice() const {
    return real().defaultVideoDevice();
}

std::unique_ptr<CameraSession> LazyCameraBackend::createSession() {
    return real().createSession();
}

bool LazyCameraBackend::hasTorch(const QString& deviceId) const {
    return real().hasTorch(deviceId);
}

bool LazyCameraBackend::setTorch(const QString& deviceId, bool on) {
    return real().setTorch(deviceId, on);
}

bool LazyCameraBackend::isFocusPointSupported(const QString& deviceId) const {
    return real().isFocusPointSupported(deviceId);
}

bool LazyCameraBackend::focus(const QString& deviceId, QPointF point) {
    return real().focus(deviceId, point);
}

float LazyCameraBackend::lensPosition(const QString& deviceId) const {
    return real().lensPosition(deviceId);
}

bool LazyCameraBackend::isLensPositionSupported(const QString& deviceId) const {
    return real().isLensPositionSupported(deviceId);
}

// --- Scanners ---

LazyScanners::LazyScanners(std::shared_ptr<LazyDevices> devices, QObject* parent)
    : Scanners(parent)
    , m_devices(std::move(devices)) {
    m_devices->whenMade(this, [this] {
        connect(&real(), &Scanners::availabilityChanged, this, &Scanners::availabilityChanged);
    });
}

bool LazyScanners::isKnown() const {
    return real().isKnown();
}

bool LazyScanners::isSupported() const {
    return real().isSupported();
}

bool LazyScanners::isAvailable() const {
    return real().isAvailable();
}

std::unique_ptr<CodeScanner> LazyScanners::create(const ScanOptions& options) {
    return real().create(options);
}

// --- Audio ---

LazyAudioRoutePicker::LazyAudioRoutePicker(std::shared_ptr<LazyDevices> devices, QObject* parent)
    : AudioRoutePicker(parent)
    , m_devices(std::move(devices)) {}

QList<AudioRoutePicker::Route> LazyAudioRoutePicker::routes() const {
    return real().routes();
}

QString LazyAudioRoutePicker::chosen() const {
    return real().chosen();
}

void LazyAudioRoutePicker::choose(const QString& id) {
    real().choose(id);
}

LazyAudioSession::LazyAudioSession(std::shared_ptr<LazyDevices> devices, QObject* parent)
    : AudioSession(parent)
    , m_devices(std::move(devices)) {
    m_devices->whenMade(this, [this] {
        connect(&real(), &AudioSession::devicesChanged, this, &AudioSession::devicesChanged);
    });
}

bool LazyAudioSession::setCategory(AudioCategory category, bool defaultToSpeaker) {
    return real().setCategory(category, defaultToSpeaker);
}

bool LazyAudioSession::setActive(bool active) {
    return real().setActive(active);
}

bool LazyAudioSession::overrideOutputPort(AudioPortOverride port) {
    return real().overrideOutputPort(port);
}

// Asking makes nothing: services not made yet know no devices.
bool LazyAudioSession::devicesKnown() const {
    return m_devices->isMade() && real().devicesKnown();
}

std::optional<QList<AudioInput>> LazyAudioSession::availableInputs() const {
    return real().availableInputs();
}

bool LazyAudioSession::setPreferredInput(const QString& inputId) {
    return real().setPreferredInput(inputId);
}

bool LazyAudioSession::setPreferredDataSource(const QString& inputId, const QString& dataSourceId) {
    return real().setPreferredDataSource(inputId, dataSourceId);
}

QList<AudioOutput> LazyAudioSession::currentOutputs() const {
    return real().currentOutputs();
}

QList<AudioOutput> LazyAudioSession::availableOutputs() const {
    return real().availableOutputs();
}

QCoro::Task<bool> LazyAudioSession::requestRecordPermission() {
    return real().requestRecordPermission();
}

std::unique_ptr<AudioCapture> LazyAudioSession::makeCapture() {
    return real().makeCapture();
}

std::unique_ptr<AudioPlayback> LazyAudioSession::playTone(const StereoBuffer& buffer) {
    return real().playTone(buffer);
}

std::unique_ptr<AudioPlayback> LazyAudioSession::playFile(const QString& path, float volume) {
    return real().playFile(path, volume);
}

std::unique_ptr<AudioRecording> LazyAudioSession::createRecording(const QString& path, AudioFormat format) {
    return real().createRecording(path, format);
}

std::unique_ptr<MoviePlayer> LazyAudioSession::makeMoviePlayer() {
    return real().makeMoviePlayer();
}

// --- Session ---

LazySession::LazySession(std::shared_ptr<LazyDevices> devices, QObject* parent)
    : Session(parent)
    , m_devices(std::move(devices)) {
    m_devices->whenMade(this, [this] {
        Session* session = &real();
        connect(session, &Session::lockPresenceChanged, this, &Session::lockPresenceChanged);
        connect(session, &Session::protectedDataWillBecomeUnavailable, this,
                &Session::protectedDataWillBecomeUnavailable);
        connect(session, &Session::willResignActive, this, &Session::willResignActive);
        connect(session, &Session::didBecomeActive, this, &Session::didBecomeActive);
        connect(session, &Session::outputVolumePresenceChanged, this, &Session::outputVolumePresenceChanged);
        connect(session, &Session::outputVolumeChanged, this, &Session::outputVolumeChanged);
    });
}

SensorPresence LazySession::lockPresence() const {
    return real().lockPresence();
}

bool LazySession::isProtectedDataAvailable() const {
    return real().isProtectedDataAvailable();
}

SensorPresence LazySession::outputVolumePresence() const {
    return real().outputVolumePresence();
}

float LazySession::outputVolume() const {
    return real().outputVolume();
}

qint64 LazySession::bootTimeMs() const {
    return real().bootTimeMs();
}

// --- Radios ---

LazyBluetooth::LazyBluetooth(std::shared_ptr<LazyDevices> devices)
    : m_devices(std::move(devices)) {}

std::unique_ptr<BluetoothCentral> LazyBluetooth::makeCentral(const BluetoothCentralOptions& options) {
    return m_devices->services().bluetooth->makeCentral(options);
}

LazyLocation::LazyLocation(std::shared_ptr<LazyDevices> devices)
    : m_devices(std::move(devices)) {}

std::unique_ptr<LocationManager> LazyLocation::makeManager() {
    return m_devices->services().location->makeManager();
}

LazyNfc::LazyNfc(std::shared_ptr<LazyDevices> devices)
    : m_devices(std::move(devices)) {}

bool LazyNfc::readingAvailable() {
    return m_devices->services().nfc->readingAvailable();
}

} // namespace velk
