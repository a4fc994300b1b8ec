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

#include <QHash>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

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

// How a test makes the real service emit one of its signals, and the arguments the signal carries.
struct Emission {
    std::function<void(Maker&)> cause;
    QVariantList arguments;
};

using Emissions = QHash<QByteArray, Emission>;

// One row per signal that `interface` declares (beyond QObject's), for a stand-in made before the
// services and one made after them.
void addSignalRows(const QMetaObject& interface) {
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<bool>("standInFirst");
    for (int i = QObject::staticMetaObject.methodCount(); i < interface.methodCount(); ++i) {
        const QMetaMethod method = interface.method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        const QByteArray signature = method.methodSignature();
        QTest::addRow("%s, stand-in made first", signature.constData()) << signature << true;
        QTest::addRow("%s, services made first", signature.constData()) << signature << false;
    }
}

// The real service emits the row's signal once: it arrives through the stand-in once, with its
// arguments, and no other signal of the interface does.
template <typename StandIn, typename Interface> void checkSignalArrives(const Emissions& emissions) {
    QFETCH(QByteArray, signature);
    QFETCH(bool, standInFirst);
    const auto emission = emissions.constFind(signature);
    if (emission == emissions.constEnd())
        QFAIL("The table has no way to make the fake emit this signal.");

    Maker maker;
    const std::shared_ptr<velk::LazyDevices> devices = maker.devices();
    std::unique_ptr<StandIn> standIn;
    if (standInFirst)
        standIn = std::make_unique<StandIn>(devices);
    devices->services();
    if (!standInFirst)
        standIn = std::make_unique<StandIn>(devices);

    const QMetaObject& interface = Interface::staticMetaObject;
    std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> spies;
    for (int i = QObject::staticMetaObject.methodCount(); i < interface.methodCount(); ++i) {
        const QMetaMethod method = interface.method(i);
        if (method.methodType() == QMetaMethod::Signal)
            spies.emplace_back(method.methodSignature(), std::make_unique<QSignalSpy>(standIn.get(), method));
    }
    emission->cause(maker);
    for (const auto& [spied, spy] : spies) {
        if (spied != signature) {
            QVERIFY2(spy->isEmpty(), spied.constData());
            continue;
        }
        QCOMPARE(spy->size(), 1);
        QCOMPARE(spy->at(0), emission->arguments);
    }
}

const Emissions& cameraEmissions() {
    static const Emissions emissions{
        {"lensPositionChanged(QString)",
         {[](Maker& m) { m.camera->moveLens(QStringLiteral("back-wide"), 0.5f); },
          {QStringLiteral("back-wide")}}},
        {"devicesChanged()", {[](Maker& m) { m.camera->setDevicesListed(true); }, {}}},
    };
    return emissions;
}

const Emissions& scannerEmissions() {
    static const Emissions emissions{
        {"availabilityChanged()", {[](Maker& m) { m.scanners->setAvailable(false); }, {}}},
    };
    return emissions;
}

const Emissions& audioSessionEmissions() {
    static const Emissions emissions{
        {"devicesChanged()", {[](Maker& m) { m.audio->setKnown(false); }, {}}},
    };
    return emissions;
}

const Emissions& sessionEmissions() {
    static const Emissions emissions{
        {"lockPresenceChanged()",
         {[](Maker& m) { m.session->setLockPresence(velk::SensorPresence::absent); }, {}}},
        {"protectedDataWillBecomeUnavailable()",
         {[](Maker& m) { emit m.session->protectedDataWillBecomeUnavailable(); }, {}}},
        {"willResignActive()", {[](Maker& m) { emit m.session->willResignActive(); }, {}}},
        {"didBecomeActive()", {[](Maker& m) { emit m.session->didBecomeActive(); }, {}}},
        {"outputVolumePresenceChanged()",
         {[](Maker& m) { m.session->setVolumePresence(velk::SensorPresence::present, 0.3f); }, {}}},
        {"outputVolumeChanged(float)", {[](Maker& m) { m.session->setVolume(0.25f); }, {0.25f}}},
    };
    return emissions;
}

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

        devices->services();
        lock.clear();
        listed.clear();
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

    // Every signal of a service's interface reaches the code that holds its stand-in.
    void cameraSignalsArriveThroughTheStandIn_data() { addSignalRows(velk::CameraBackend::staticMetaObject); }
    void cameraSignalsArriveThroughTheStandIn() {
        checkSignalArrives<velk::LazyCameraBackend, velk::CameraBackend>(cameraEmissions());
    }

    void scannerSignalsArriveThroughTheStandIn_data() { addSignalRows(velk::Scanners::staticMetaObject); }
    void scannerSignalsArriveThroughTheStandIn() {
        checkSignalArrives<velk::LazyScanners, velk::Scanners>(scannerEmissions());
    }

    void sessionSignalsArriveThroughTheStandIn_data() { addSignalRows(velk::Session::staticMetaObject); }
    void sessionSignalsArriveThroughTheStandIn() {
        checkSignalArrives<velk::LazySession, velk::Session>(sessionEmissions());
    }

    void audioSessionSignalsArriveThroughTheStandIn_data() {
        addSignalRows(velk::AudioSession::staticMetaObject);
    }
    void audioSessionSignalsArriveThroughTheStandIn() {
        checkSignalArrives<velk::LazyAudioSession, velk::AudioSession>(audioSessionEmissions());
    }

    // Whether the sound devices are known is asked without making the services (not made, none is
    // known), and their changes are passed on once they are made.
    void audioDevicesAreUnknownUntilTheServicesAreMade() {
        Maker maker;
        const std::shared_ptr<velk::LazyDevices> devices = maker.devices();
        velk::LazyAudioSession audio(devices);
        QSignalSpy changes(&audio, &velk::AudioSession::devicesChanged);
        QVERIFY(!audio.devicesKnown());
        QVERIFY(audio.availableOutputs().isEmpty());
        QCOMPARE(maker.makes, 0);
        devices->services();
        // Made, the devices are announced again: a card waiting for them hears it.
        QCOMPARE(changes.size(), 1);
        QVERIFY(audio.devicesKnown());
        maker.audio->setKnown(false);
        QCOMPARE(changes.size(), 2);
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

    // The app's own use (the start-up benchmark): no time limit, the call waits for a paint.
    void withoutALatestTheCallWaitsForTheFirstPaint() {
        int calls = 0;
        velk::AfterFirstPaint after([&] { ++calls; });
        velk::test::settle();
        QCOMPARE(calls, 0);
        QWidget window;
        window.show();
        QVERIFY(velk::test::waitUntil([&] { return calls == 1; }));
        window.update();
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
