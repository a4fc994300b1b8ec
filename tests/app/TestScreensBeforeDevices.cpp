/*
 * Checks that every app screen can be built and shown while the device services are still loading,
 * without forcing that load onto the GUI thread. HeldBackDevices builds a LazyDevices whose
 * factory makes fake services and whose second step blocks on a semaphore. StandIns swaps the
 * platform's device services for lazy wrappers over that one LazyDevices. Each test starts the
 * load after first paint, as the app does, and shows a screen. It then confirms the factory has
 * not run, releases the semaphore and waits for the load to end.
 */
#include "app/AppScreens.h"
#include "platform/linux/LazyDevices.h"
#include "support/SwapIn.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/NavigationStack.h"
#include "ui/Page.h"

#include <QAbstractButton>
#include <QSemaphore>
#include <QThread>
#include <memory>

namespace {

// Device services of fakes, whose load waits until the test lets it go on.
struct HeldBackDevices {
    // The blocking step acquires this, so the load stays held until the test or the destructor
    // releases it.
    QSemaphore release;
    // Shared time source for the Bluetooth and location fakes.
    velk::FakeClock clock{0};
    // Counts factory runs: the tests expect 0 while held and 1 after release.
    int makes = 0;
    // These point into services owned by the LazyDevices and stay null until the factory runs.
    velk::FakeScanners* scanners = nullptr;
    velk::FakeSession* session = nullptr;
    // Both lambdas capture `this`, so this struct must stay in place and outlive the load, which
    // is why its destructor waits for it. The tests see makes at 0 until release, so the blocking
    // step runs before the factory.
    std::shared_ptr<velk::LazyDevices> devices = std::make_shared<velk::LazyDevices>(
        [this] {
            ++makes;
            auto services = std::make_unique<velk::DeviceServices>();
            services->camera = std::make_unique<velk::FakeCameraBackend>();
            auto ownScanners = std::make_unique<velk::FakeScanners>();
            scanners = ownScanners.get();
            // Scanners report themselves available, so once the load ends the IMEI screen can
            // enable its scan button.
            scanners->setAvailable(true);
            services->scanners = std::move(ownScanners);
            services->routePicker = std::make_unique<velk::FakeAudioRoutePicker>();
            services->audio = std::make_unique<velk::FakeAudioSession>();
            auto ownSession = std::make_unique<velk::FakeSession>();
            session = ownSession.get();
            session->setLockPresence(velk::SensorPresence::absent);
            services->session = std::move(ownSession);
            services->bluetooth = std::make_unique<velk::FakeBluetooth>(clock);
            services->location = std::make_unique<velk::FakeLocation>(clock);
            services->nfc = std::make_unique<velk::FakeNfc>();
            return services;
        },
        [this] { release.acquire(); });

    ~HeldBackDevices() {
        // The held load ends before its semaphore goes.
        release.release();
        // The result is not checked here; waiting until isMade keeps the factory's writes to
        // makes, scanners and session from racing the members' destruction.
        velk::test::waitUntil([&] { return devices->isMade(); });
    }
};

// The platform's device services are stand-ins over `held` while it lives.
struct StandIns {
    // Every wrapper shares the same LazyDevices, so the first one that needs a device waits on the
    // single held load.
    StandIns(velk::Platform& platform, const std::shared_ptr<velk::LazyDevices>& devices)
        : camera(platform.camera, std::make_unique<velk::LazyCameraBackend>(devices))
        , scanners(platform.scanners, std::make_unique<velk::LazyScanners>(devices))
        , routes(platform.routePicker, std::make_unique<velk::LazyAudioRoutePicker>(devices))
        , audio(platform.audio, std::make_unique<velk::LazyAudioSession>(devices))
        , session(platform.session, std::make_unique<velk::LazySession>(devices))
        , bluetooth(platform.bluetooth, std::make_unique<velk::LazyBluetooth>(devices))
        , location(platform.location, std::make_unique<velk::LazyLocation>(devices))
        , nfc(platform.nfc, std::make_unique<velk::LazyNfc>(devices)) {}

    velk::test::SwapIn<velk::CameraBackend> camera;
    velk::test::SwapIn<velk::Scanners> scanners;
    velk::test::SwapIn<velk::AudioRoutePicker> routes;
    velk::test::SwapIn<velk::AudioSession> audio;
    velk::test::SwapIn<velk::Session> session;
    velk::test::SwapIn<velk::Bluetooth> bluetooth;
    velk::test::SwapIn<velk::Location> location;
    velk::test::SwapIn<velk::Nfc> nfc;
};

// Searches all descendant buttons and returns the first whose text matches exactly, or null.
QAbstractButton* buttonWithText(QWidget* root, const QString& text) {
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// ScreenId is used as a QTest column, so it needs a metatype declaration.
Q_DECLARE_METATYPE(velk::ScreenId)

// A screen made and shown before the device module has loaded never loads it on the GUI thread
// (tens of milliseconds in a fresh process): it shows its page, and its device parts follow once
// the module is there.
class TestScreensBeforeDevices : public QObject {
    Q_OBJECT

private slots:
    void screensDoNotWaitForTheDeviceModule_data() {
        QTest::addColumn<velk::ScreenId>("screen");
        QTest::newRow("guided QC") << velk::ScreenId::Guided;
        QTest::newRow("operator") << velk::ScreenId::Operator;
        QTest::newRow("IMEI") << velk::ScreenId::Imei;
        QTest::newRow("automatic tests") << velk::ScreenId::AutoTests;
        QTest::newRow("display") << velk::ScreenId::Display;
        QTest::newRow("camera") << velk::ScreenId::Camera;
        QTest::newRow("audio") << velk::ScreenId::Audio;
        QTest::newRow("sensors") << velk::ScreenId::Sensors;
        QTest::newRow("biometrics") << velk::ScreenId::Biometrics;
        QTest::newRow("connectivity") << velk::ScreenId::Connectivity;
        QTest::newRow("battery and ports") << velk::ScreenId::Power;
        QTest::newRow("storage and identity") << velk::ScreenId::StorageIdentity;
        QTest::newRow("condition") << velk::ScreenId::Condition;
        QTest::newRow("cosmetic and security") << velk::ScreenId::CosmeticSecurity;
        QTest::newRow("report") << velk::ScreenId::Report;
        QTest::newRow("panic") << velk::ScreenId::Panic;
    }

    void screensDoNotWaitForTheDeviceModule() {
        QFETCH(velk::ScreenId, screen);
        HeldBackDevices held;
        // As the app does: the load starts after the first paint, and is held back here.
        held.devices->makeAfterFirstPaint();
        velk::TestEnvironment t;
        // Declared after held and t, so it is destroyed first, before the platform and the
        // LazyDevices its wrappers refer to.
        const StandIns standIns(t.fake.platform(), held.devices);
        t.env.makeScreen = velk::makeAppScreen;

        // The stack takes the screen as its root page.
        velk::NavigationStack stack(velk::makeAppScreen(screen, t.env));
        stack.resize(390, 844);
        stack.show();
        // Waiting for exposure makes sure a first paint has happened, which is what
        // makeAfterFirstPaint waits for before starting the load.
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        // The held load is on the pool: the events only (settle would wait for it).
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // After first paint and a few rounds of events, the factory has still not run, so showing
        // the screen did not force the load.
        QCOMPARE(held.makes, 0);
        QVERIFY(!held.devices->isMade());

        held.release.release();
        QVERIFY(velk::test::waitUntil([&] { return held.devices->isMade(); }));
        // One run in all: the screen did not start a second load of its own.
        QCOMPARE(held.makes, 1);
    }

    // What a screen shows of the device services comes once they are there.
    void imeiScanFollowsTheModule() {
        HeldBackDevices held;
        held.devices->makeAfterFirstPaint();
        velk::TestEnvironment t;
        const StandIns standIns(t.fake.platform(), held.devices);
        // The page is shown directly, without a navigation stack.
        std::unique_ptr<velk::Page> page(velk::makeAppScreen(velk::ScreenId::Imei, t.env));
        page->show();
        QAbstractButton* scan = buttonWithText(page.get(), QStringLiteral("Scan IMEI with the camera"));
        QVERIFY(scan);
        // The scan button stays disabled while the scanners are not yet loaded.
        QVERIFY(!scan->isEnabled());
        QCOMPARE(held.makes, 0);

        held.release.release();
        // The button becomes enabled once the load ends, without the page being rebuilt.
        QVERIFY(velk::test::waitUntil([&] { return scan->isEnabled(); }));
    }
};

VELK_TEST_MAIN(TestScreensBeforeDevices)
#include "TestScreensBeforeDevices.moc"
