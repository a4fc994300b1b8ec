#pragma once

#include "platform/linux/DeviceServices.h"

#include <QObject>
#include <functional>
#include <memory>

namespace velk {

// The device services, made soon after the app's first window has been painted, or when one of
// them is first used; until then none of their libraries is loaded. The platform holds the
// stand-ins below, which pass every call and signal on. Until the services are made, a stand-in
// asked what the services know (a camera listed, a scanner available, the lock watched) answers
// "not known yet" and has the module loaded on a worker, so a screen made early never loads it on
// the main thread; once they are made, the stand-in signals that change, and the screen follows.
// Actions (start a session, play, make a central's radio) make the services at once. Main thread.
class LazyDevices final : public QObject {
    Q_OBJECT

public:
    using Make = std::function<std::unique_ptr<DeviceServices>()>;

    // `make` makes the services; `load`, when given, loads what `make` needs on a worker thread
    // before the services are made after the first paint.
    explicit LazyDevices(Make make, std::function<void()> load = {}, QObject* parent = nullptr);
    ~LazyDevices() override;

    // This machine's services, from the device module.
    static std::shared_ptr<LazyDevices> fromModule();

    // Makes the services once the app's first window has been painted, at the latest 2 s from now.
    void makeAfterFirstPaint();

    bool isMade() const { return m_services != nullptr; }
    // Whether the services are made; if not, has them loaded on a worker and made soon after.
    bool madeElseLoad();
    // The services, made at the first call.
    DeviceServices& services();
    // Runs `call` once the services are made (at once when they are), unless `context` has gone.
    void whenMade(QObject* context, std::function<void()> call);

signals:
    // The services have just been made; none of them has signalled yet.
    void made();

private:
    void load();

    Make m_make;
    std::function<void()> m_load;
    std::unique_ptr<DeviceServices> m_services;
    bool m_loading = false;
};

class LazyCameraBackend final : public CameraBackend {
    Q_OBJECT

public:
    explicit LazyCameraBackend(std::shared_ptr<LazyDevices> devices, QObject* parent = nullptr);

    void requestAccess(QObject* context, std::function<void(bool granted)> answer) override;
    bool devicesListed() const override;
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
    CameraBackend& real() const { return *m_devices->services().camera; }

    std::shared_ptr<LazyDevices> m_devices;
};

class LazyScanners final : public Scanners {
    Q_OBJECT

public:
    explicit LazyScanners(std::shared_ptr<LazyDevices> devices, QObject* parent = nullptr);

    bool isKnown() const override;
    bool isSupported() const override;
    bool isAvailable() const override;
    std::unique_ptr<CodeScanner> create(const ScanOptions& options) override;

private:
    Scanners& real() const { return *m_devices->services().scanners; }

    std::shared_ptr<LazyDevices> m_devices;
};

class LazyAudioRoutePicker final : public AudioRoutePicker {
    Q_OBJECT

public:
    explicit LazyAudioRoutePicker(std::shared_ptr<LazyDevices> devices, QObject* parent = nullptr);

    QList<Route> routes() const override;
    QString chosen() const override;
    void choose(const QString& id) override;

private:
    AudioRoutePicker& real() const { return *m_devices->services().routePicker; }

    std::shared_ptr<LazyDevices> m_devices;
};

class LazyAudioSession final : public AudioSession {
    Q_OBJECT

public:
    explicit LazyAudioSession(std::shared_ptr<LazyDevices> devices, QObject* parent = nullptr);

    bool setCategory(AudioCategory category, bool defaultToSpeaker) override;
    bool setActive(bool active) override;
    bool overrideOutputPort(AudioPortOverride port) override;
    bool devicesKnown() const override;
    std::optional<QList<AudioInput>> availableInputs() const override;
    bool setPreferredInput(const QString& inputId) override;
    bool setPreferredDataSource(const QString& inputId, const QString& dataSourceId) override;
    QList<AudioOutput> currentOutputs() const override;
    QList<AudioOutput> availableOutputs() const override;
    QCoro::Task<bool> requestRecordPermission() override;
    std::unique_ptr<AudioCapture> makeCapture() override;
    std::unique_ptr<AudioPlayback> playTone(const StereoBuffer& buffer) override;
    std::unique_ptr<AudioPlayback> playFile(const QString& path, float volume) override;
    std::unique_ptr<AudioRecording> createRecording(const QString& path, AudioFormat format) override;
    std::unique_ptr<MoviePlayer> makeMoviePlayer() override;

private:
    AudioSession& real() const { return *m_devices->services().audio; }

    std::shared_ptr<LazyDevices> m_devices;
};

class LazySession final : public Session {
    Q_OBJECT

public:
    explicit LazySession(std::shared_ptr<LazyDevices> devices, QObject* parent = nullptr);

    SensorPresence lockPresence() const override;
    bool isProtectedDataAvailable() const override;
    SensorPresence outputVolumePresence() const override;
    float outputVolume() const override;
    qint64 bootTimeMs() const override;

private:
    Session& real() const { return *m_devices->services().session; }

    std::shared_ptr<LazyDevices> m_devices;
};

class LazyBluetooth final : public Bluetooth {
public:
    explicit LazyBluetooth(std::shared_ptr<LazyDevices> devices);

    std::unique_ptr<BluetoothCentral> makeCentral(const BluetoothCentralOptions& options) override;

private:
    std::shared_ptr<LazyDevices> m_devices;
};

class LazyLocation final : public Location {
public:
    explicit LazyLocation(std::shared_ptr<LazyDevices> devices);

    std::unique_ptr<LocationManager> makeManager() override;

private:
    std::shared_ptr<LazyDevices> m_devices;
};

class LazyNfc final : public Nfc {
public:
    explicit LazyNfc(std::shared_ptr<LazyDevices> devices);

    bool readingAvailable() override;

private:
    std::shared_ptr<LazyDevices> m_devices;
};

} // namespace velk
