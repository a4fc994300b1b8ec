#include "platform/linux/AfterFirstPaint.h"
#include "platform/linux/LazyDevices.h"
#include "support/FakeAudioRoutePicker.h"
#include "support/FakeAudioSession.h"
#include "support/FakeCameraBackend.h"
#include "support/FakeClock.h"
#include "support/FakeNfc.h"
#include "support/FakeScanners.h"
#include "support/FakeSession.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QSignalSpy>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Device services of fakes, and what making them took.
struct Maker {
    int makes = 0;
    std::shared_ptr<std::atomic<int>> loads = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<QThread*>> loadedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    QThread* madeOn = nullptr;
    // Whether the load had run when the services were made.
    bool loadedFirst = false;
    velk::FakeCameraBackend* camera = nullptr;
    velk::FakeScanners* scanners = nullptr;
    velk::FakeAudioRoutePicker* routes = nullptr;
    velk::FakeAudioSession* audio = nullptr;
    velk::FakeSession* session = nullptr;
    velk::FakeNfc* nfc = nullptr;

    std::shared_ptr<velk::LazyDevices> devices() {
        return std::make_shared<velk::LazyDevices>(
            [this] {
                ++makes;
                madeOn = QThread::currentThread();
                loadedFirst = *loads > 0;
                auto services = std::make_unique<velk::DeviceServices>();
                services->camera = std::make_unique<velk::FakeCameraBackend>();
                camera = static_cast<velk::FakeCameraBackend*>(services->camera.get());
                services->scanners = std::make_unique<velk::FakeScanners>();
                scanners = static_cast<velk::FakeScanners*>(services->scanners.get());
                services->routePicker = std::make_unique<velk::FakeAudioRoutePicker>();
                routes = static_cast<velk::FakeAudioRoutePicker*>(services->routePicker.get());
                services->audio = std::make_unique<velk::FakeAudioSession>();
                audio = static_cast<velk::FakeAudioSession*>(services->audio.get());
                services->session = std::make_unique<velk::FakeSession>();
                session = static_cast<velk::FakeSession*>(services->session.get());
                services->nfc = std::make_unique<velk::FakeNfc>();
                nfc = static_cast<velk::FakeNfc*>(services->nfc.get());
                return services;
            },
            [loads = loads, loadedOn = loadedOn] {
                *loadedOn = QThread::currentThread();
                ++*loads;
            });
    }
};

} // namespace

class TestLazyDevices : public QObject {
    Q_OBJECT

private slots:
    // The app starts without the device libraries: they are read on a worker once its first
    // window has been painted, then the services are made on the main thread.
    void servicesAreMadeOnceTheFirstWindowIsPainted() {
        Maker maker;
        const std::shared_ptr<velk::LazyDevices> devices = maker.devices();
        QSignalSpy made(devices.get(), &velk::LazyDevices::made);
        devices->makeAfterFirstPaint();
        velk::test::settle();
        QVERIFY(!devices->isMade());
        QCOMPARE(maker.loads->load(), 0);

        QWidget window;
        window.resize(100, 100);
        window.show();
        QVERIFY(velk::test::waitUntil([&] { return devices->isMade(); }));
        QCOMPARE(made.size(), 1);
        QCOMPARE(maker.loads->load(), 1);
        QVERIFY(maker.loadedOn->load() != QThread::currentThread());
        QVERIFY(maker.loadedFirst);
        QCOMPARE(maker.madeOn, QThread::currentThread());

        // Later paints make nothing more.
        window.update();
        velk::test::settle();
        QCOMPARE(maker.makes, 1);
        QCOMPARE(maker.loads->load(), 1);
    }

    // A service used before the first paint is made there and then, once.
    void firstUseMakesThemAtOnce() {
        Maker maker;
        const std::shared_ptr<velk::LazyDevices> devices = maker.devices();
        devices->makeAfterFirstPaint();
        velk::LazyNfc nfc(devices);
        QVERIFY(!nfc.readingAvailable());
        QCOMPARE(maker.makes, 1);
        QCOMPARE(maker.nfc->questions, 1);

        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        velk::test::settle();
        QCOMPARE(maker.makes, 1);
        QCOMPARE(maker.loads->load(), 0);
    }

    // The stand-ins the platform holds pass every call on, and every signal of the services back,
    // whether they were made before or after the services.
    void standInsPassCallsAndSignalsOn() {
        Maker maker;
        const std::shared_ptr<velk::LazyDevices> devices = maker.devices();
        velk::LazyCameraBackend camera(devices);
        velk::LazySession session(devices);
        QSignalSpy listed(&camera, &velk::CameraBackend::devicesChanged);
        QSignalSpy volume(&session, &velk::Session::outputVolumeChanged);
        QSignalSpy lock(&session, &velk::Session::lockPresenceChanged);

        QVERIFY(camera.devicesListed());
        maker.camera->addPhoneCameras();
        maker.camera->setDevicesListed(true);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(camera.defaultDevice(velk::CameraType::telephoto, velk::CameraPosition::back),
                 maker.camera->defaultDevice(velk::CameraType::telephoto, velk::CameraPosition::back));

        maker.session->setVolume(0.25f);
        QCOMPARE(volume.size(), 1);
        QCOMPARE(volume.at(0).at(0).toFloat(), 0.25f);
        QCOMPARE(session.outputVolume(), 0.25f);
        maker.session->setLockPresence(velk::SensorPresence::absent);
        QCOMPARE(lock.size(), 1);
        QCOMPARE(session.lockPresence(), velk::SensorPresence::absent);

        // Made after the services.
        velk::LazyScanners scanners(devices);
        QSignalSpy availability(&scanners, &velk::Scanners::availabilityChanged);
        maker.scanners->setAvailable(!maker.scanners->isAvailable());
        QCOMPARE(availability.size(), 1);
        QCOMPARE(scanners.isAvailable(), maker.scanners->isAvailable());

        velk::LazyAudioRoutePicker routes(devices);
        routes.choose(QStringLiteral("speaker"));
        QCOMPARE(maker.routes->chosenId, QStringLiteral("speaker"));
        QCOMPARE(routes.chosen(), QStringLiteral("speaker"));
        velk::LazyAudioSession audio(devices);
        audio.setCategory(velk::AudioCategory::playAndRecord, true);
        QCOMPARE(maker.audio->category, velk::AudioCategory::playAndRecord);
        QVERIFY(maker.audio->defaultToSpeaker);
        QCOMPARE(maker.makes, 1);
    }

    // Whether the sound devices are known is asked without making the services (not made, none is
    // known), and their changes are passed on once they are made.
    void audioDevicesAreUnknownUntilTheServicesAreMade() {
        Maker maker;
        const std::shared_ptr<velk::LazyDevices> devices = maker.devices();
        velk::LazyAudioSession audio(devices);
        QSignalSpy changes(&audio, &velk::AudioSession::devicesChanged);
        QVERIFY(!audio.devicesKnown());
        QCOMPARE(maker.makes, 0);
        devices->services();
        QVERIFY(audio.devicesKnown());
        maker.audio->setKnown(false);
        QCOMPARE(changes.size(), 1);
        QVERIFY(!audio.devicesKnown());
    }

    // A window that never paints still gets its services, at the latest when the time is up.
    void withoutAPaintTheCallComesAtTheLatest() {
        int calls = 0;
        velk::AfterFirstPaint after([&] { ++calls; }, 1ms);
        QVERIFY(velk::test::waitUntil([&] { return calls == 1; }));
        QWidget window;
        window.show();
        velk::test::settle();
        QCOMPARE(calls, 1);
    }

    // This machine's module: it loads and makes every service.
    void moduleMakesThisMachinesServices() {
        const std::shared_ptr<velk::LazyDevices> devices = velk::LazyDevices::fromModule();
        velk::DeviceServices& services = devices->services();
        QVERIFY(services.camera && services.scanners && services.routePicker && services.audio &&
                services.session && services.bluetooth && services.location && services.nfc);
        QVERIFY(services.session->bootTimeMs() > 0);
        // The cameras are listed in the background, even on a machine that has none.
        QVERIFY(velk::test::waitUntil([&] { return services.camera->devicesListed(); }, 60'000));
    }
};

VELK_TEST_MAIN(TestLazyDevices)
#include "TestLazyDevices.moc"
