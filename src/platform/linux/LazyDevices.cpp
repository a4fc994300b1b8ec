#include "platform/linux/LazyDevices.h"

#include "platform/MoviePlayer.h"
#include "platform/linux/AfterFirstPaint.h"
#include "platform/linux/DeviceModule.h"

#include <QFutureWatcher>
#include <QMetaMethod>
#include <QtConcurrent>

namespace velk {

using namespace std::chrono_literals;

namespace {

// Passes every signal that `Interface` declares (all but QObject's own) from the real service on
// to its stand-in, signal to signal by index, so that a signal added to the interface needs no
// line here.
template <typename Interface> void relaySignals(Interface& real, Interface& standIn) {
    const QMetaObject& interface = Interface::staticMetaObject;
    // Indices below QObject's own method count belong to QObject, so signals such as destroyed are
    // not relayed.
    for (int i = QObject::staticMetaObject.methodCount(); i < interface.methodCount(); ++i) {
        const QMetaMethod method = interface.method(i);
        if (method.methodType() == QMetaMethod::Signal)
            QObject::connect(&real, method, &standIn, method);
    }
}

} // namespace

LazyDevices::LazyDevices(Make make, std::function<void()> load, QObject* parent)
    : QObject(parent)
    , m_make(std::move(make))
    , m_load(std::move(load)) {}

LazyDevices::~LazyDevices() = default;

std::shared_ptr<LazyDevices> LazyDevices::fromModule() {
    return std::make_shared<LazyDevices>(makeModuleDeviceServices, loadDeviceModule);
}

void LazyDevices::makeAfterFirstPaint() {
    // The hook is a child of this object and is destroyed with it. It calls load at the first
    // paint or after 2 s, whichever comes first.
    new AfterFirstPaint([this] { load(); }, 2s, this);
}

void LazyDevices::load() {
    // Once made, or while a worker load is in flight, nothing more is started, so repeated calls
    // start one worker at most.
    if (isMade() || m_loading)
        return;
    // With no load function, the services are made synchronously here.
    if (!m_load) {
        services();
        return;
    }
    // The libraries are read on a worker; the services are made here once they are in.
    m_loading = true;
    // The watcher lives on this object's thread, so finished arrives there and services() is
    // called on the main thread; the watcher then deletes itself.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        watcher->deleteLater();
        services();
    });
    watcher->setFuture(QtConcurrent::run(m_load));
}

bool LazyDevices::madeElseLoad() {
    // Without a worker's load, they are made here and now.
    if (!isMade())
        load();
    // With a load function, the first call starts the worker and returns false; later calls keep
    // returning false until made() has fired.
    return isMade();
}

DeviceServices& LazyDevices::services() {
    if (!m_services) {
        // m_services is set before made() goes out, so handlers that call real() find the services
        // and do not run m_make again.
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
    // The lambda holds the connection through a shared pointer so it can disconnect itself on its
    // first run, making the call one-shot. Tying it to context drops the call if context is
    // destroyed first.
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
    // Registered before the next whenMade, so the relay is already in place when devicesChanged
    // goes out below.
    m_devices->whenMade(this, [this] { relaySignals<CameraBackend>(real(), *this); });
    // What was answered before is asked again.
    m_devices->whenMade(this, [this] { emit devicesChanged(); });
}

void LazyCameraBackend::requestAccess(QObject* context, std::function<void(bool)> answer) {
    // Starts the load if needed. The request then waits for made(), and context guards both the
    // wait and the real request.
    m_devices->madeElseLoad();
    m_devices->whenMade(
        context, [this, context, answer = std::move(answer)] { real().requestAccess(context, answer); });
}

bool LazyCameraBackend::devicesListed() const {
    // False until the services are made; the first such query starts the module load.
    return m_devices->madeElseLoad() && real().devicesListed();
}

std::optional<CameraDevice> LazyCameraBackend::defaultDevice(CameraType type, CameraPosition position) const {
    if (!m_devices->madeElseLoad())
        return std::nullopt;
    return real().defaultDevice(type, position);
}

std::optional<CameraDevice> LazyCameraBackend::defaultVideoDevice() const {
    if (!m_devices->madeElseLoad())
        return std::nullopt;
    return real().defaultVideoDevice();
}

// Actions go straight to real(), which makes the services synchronously if they are not made yet.
std::unique_ptr<CameraSession> LazyCameraBackend::createSession() {
    return real().createSession();
}

bool LazyCameraBackend::hasTorch(const QString& deviceId) const {
    return m_devices->madeElseLoad() && real().hasTorch(deviceId);
}

bool LazyCameraBackend::setTorch(const QString& deviceId, bool on) {
    return real().setTorch(deviceId, on);
}

bool LazyCameraBackend::isFocusPointSupported(const QString& deviceId) const {
    return m_devices->madeElseLoad() && real().isFocusPointSupported(deviceId);
}

bool LazyCameraBackend::focus(const QString& deviceId, QPointF point) {
    return real().focus(deviceId, point);
}

float LazyCameraBackend::lensPosition(const QString& deviceId) const {
    // Until the services are made, the lens position reads 0.
    return m_devices->madeElseLoad() ? real().lensPosition(deviceId) : 0.0f;
}

bool LazyCameraBackend::isLensPositionSupported(const QString& deviceId) const {
    return m_devices->madeElseLoad() && real().isLensPositionSupported(deviceId);
}

// --- Scanners ---

LazyScanners::LazyScanners(std::shared_ptr<LazyDevices> devices, QObject* parent)
    : Scanners(parent)
    , m_devices(std::move(devices)) {
    m_devices->whenMade(this, [this] { relaySignals<Scanners>(real(), *this); });
    // Scanner availability was answered false before; listeners ask again once the services exist.
    m_devices->whenMade(this, [this] { emit availabilityChanged(); });
}

bool LazyScanners::isKnown() const {
    // Each scanner query is false until the services are made, and the first one starts the load.
    return m_devices->madeElseLoad() && real().isKnown();
}

bool LazyScanners::isSupported() const {
    return m_devices->madeElseLoad() && real().isSupported();
}

bool LazyScanners::isAvailable() const {
    return m_devices->madeElseLoad() && real().isAvailable();
}

std::unique_ptr<CodeScanner> LazyScanners::create(const ScanOptions& options) {
    return real().create(options);
}

// --- Audio ---

LazyAudioRoutePicker::LazyAudioRoutePicker(std::shared_ptr<LazyDevices> devices, QObject* parent)
    : AudioRoutePicker(parent)
    , m_devices(std::move(devices)) {
    m_devices->whenMade(this, [this] { relaySignals<AudioRoutePicker>(real(), *this); });
}

QList<AudioRoutePicker::Route> LazyAudioRoutePicker::routes() const {
    // No routes and no choice until the services are made; the relayed signals of the real picker
    // tell listeners when to ask again.
    if (!m_devices->madeElseLoad())
        return {};
    return real().routes();
}

QString LazyAudioRoutePicker::chosen() const {
    if (!m_devices->madeElseLoad())
        return {};
    return real().chosen();
}

void LazyAudioRoutePicker::choose(const QString& id) {
    real().choose(id);
}

LazyAudioSession::LazyAudioSession(std::shared_ptr<LazyDevices> devices, QObject* parent)
    : AudioSession(parent)
    , m_devices(std::move(devices)) {
    m_devices->whenMade(this, [this] { relaySignals<AudioSession>(real(), *this); });
    // The devices answered unknown before.
    m_devices->whenMade(this, [this] { emit devicesChanged(); });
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

// Asking makes nothing: services not made yet know no devices (and list none).
bool LazyAudioSession::devicesKnown() const {
    return m_devices->isMade() && real().devicesKnown();
}

std::optional<QList<AudioInput>> LazyAudioSession::availableInputs() const {
    // Unknown inputs are nullopt, while unknown outputs below are an empty list.
    if (!m_devices->isMade())
        return std::nullopt;
    return real().availableInputs();
}

bool LazyAudioSession::setPreferredInput(const QString& inputId) {
    return real().setPreferredInput(inputId);
}

bool LazyAudioSession::setPreferredDataSource(const QString& inputId, const QString& dataSourceId) {
    return real().setPreferredDataSource(inputId, dataSourceId);
}

QList<AudioOutput> LazyAudioSession::currentOutputs() const {
    if (!m_devices->isMade())
        return {};
    return real().currentOutputs();
}

QList<AudioOutput> LazyAudioSession::availableOutputs() const {
    if (!m_devices->isMade())
        return {};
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
    m_devices->whenMade(this, [this] { relaySignals<Session>(real(), *this); });
    // The presences answered unknown before; the volume is read again with its presence.
    m_devices->whenMade(this, [this] {
        emit lockPresenceChanged();
        emit outputVolumePresenceChanged();
    });
}

SensorPresence LazySession::lockPresence() const {
    // Unknown until the services are made. The made() handler above emits both presence signals,
    // so this is read again.
    return m_devices->madeElseLoad() ? real().lockPresence() : SensorPresence::unknown;
}

bool LazySession::isProtectedDataAvailable() const {
    // Unlike the presences, this getter and the volume and boot-time getters go to real(), so the
    // first call makes the services.
    return real().isProtectedDataAvailable();
}

SensorPresence LazySession::outputVolumePresence() const {
    return m_devices->madeElseLoad() ? real().outputVolumePresence() : SensorPresence::unknown;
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

namespace {

// A central asked for before the services are made: unknown until they are, then it passes on the
// states of the one made then.
class PendingCentral final : public BluetoothCentral {
public:
    // Until made() arrives this central reports no state. Then the real central is made with the
    // same options and its stateUpdated is forwarded. This object is the context, so a pending
    // central destroyed first gets nothing.
    PendingCentral(LazyDevices& devices, const BluetoothCentralOptions& options) {
        devices.whenMade(this, [this, &devices, options] {
            m_real = devices.services().bluetooth->makeCentral(options);
            connect(m_real.get(), &BluetoothCentral::stateUpdated, this, &BluetoothCentral::stateUpdated);
        });
    }

private:
    // Null until the services are made; owns the real central afterwards.
    std::unique_ptr<BluetoothCentral> m_real;
};

} // namespace

std::unique_ptr<BluetoothCentral> LazyBluetooth::makeCentral(const BluetoothCentralOptions& options) {
    // madeElseLoad has already started the load, so the pending central fills in soon after.
    if (!m_devices->madeElseLoad())
        return std::make_unique<PendingCentral>(*m_devices, options);
    return m_devices->services().bluetooth->makeCentral(options);
}

LazyLocation::LazyLocation(std::shared_ptr<LazyDevices> devices)
    : m_devices(std::move(devices)) {}

std::unique_ptr<LocationManager> LazyLocation::makeManager() {
    // Location has no pending form, so asking for a manager makes the services at once; NFC below
    // does the same.
    return m_devices->services().location->makeManager();
}

LazyNfc::LazyNfc(std::shared_ptr<LazyDevices> devices)
    : m_devices(std::move(devices)) {}

bool LazyNfc::readingAvailable() {
    return m_devices->services().nfc->readingAvailable();
}

} // namespace velk
