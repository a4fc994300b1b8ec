/*
 * Builds each test-area screen from the environment alone through one table-driven test. It checks
 * that making a screen creates no scanner, waits on no clock, starts no battery monitoring or
 * timer, syncs no settings and records no results. Each data row names a screen type through a
 * MakeScreen function pointer, and the screen is then handed to a NavigationStack to check the
 * title it shows.
 */
#include "audio/AudioTestView.h"
#include "biometrics/BiometricsTestView.h"
#include "camera/CameraTestView.h"
#include "connectivity/ConnectivityTestView.h"
#include "display/DisplayTestView.h"
#include "inspection/CosmeticSecurityView.h"
#include "inspection/StorageIdentityView.h"
#include "power/PowerTestView.h"
#include "results/ResultStore.h"
#include "sensors/SensorsTestView.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/NavigationStack.h"

#include <QTimer>
#include <memory>

// The screens of the test areas that the app opens: each is made with the environment alone,
// carries its title and starts nothing until it is shown.
namespace {

using MakeScreen = velk::Page* (*)(const velk::Environment&);

// Instantiated once per screen type, so a plain function pointer can stand for that type's
// constructor in the test data.
template <typename Screen> velk::Page* make(const velk::Environment& env) {
    return new Screen(env);
}

} // namespace

// Registers the pointer type so QTest can hold it in a data column.
Q_DECLARE_METATYPE(MakeScreen)

class TestEntryScreens : public QObject {
    Q_OBJECT

private slots:
    void madeWithTheEnvironmentStartingNothing_data() {
        QTest::addColumn<MakeScreen>("makeScreen");
        QTest::addColumn<QString>("title");
        QTest::newRow("display") << &make<velk::DisplayTestView> << "Display";
        QTest::newRow("camera") << &make<velk::CameraTestView> << "Camera";
        QTest::newRow("audio") << &make<velk::AudioTestView> << "Audio";
        QTest::newRow("sensors") << &make<velk::SensorsTestView> << "Sensors";
        QTest::newRow("biometrics") << &make<velk::BiometricsTestView> << "Biometrics";
        QTest::newRow("connectivity") << &make<velk::ConnectivityTestView> << "Connectivity";
        QTest::newRow("power") << &make<velk::PowerTestView> << "Battery & ports";
        QTest::newRow("storage") << &make<velk::StorageIdentityView> << "Storage & identity";
        QTest::newRow("cosmetic") << &make<velk::CosmeticSecurityView> << "Cosmetic & security";
    }
    void madeWithTheEnvironmentStartingNothing() {
        QFETCH(MakeScreen, makeScreen);
        QFETCH(QString, title);
        velk::TestEnvironment t;
        const int syncs = t.fake.settings.syncCount();
        // Owned here until the stack takes it, so a failed check before the push still frees the
        // screen.
        std::unique_ptr<velk::Page> screen(makeScreen(t.env));
        QCOMPARE(screen->title(), title);
        // Every screen asks for the large title display.
        QCOMPARE(screen->titleDisplay(), velk::Page::TitleDisplay::large);
        QCOMPARE(t.fake.scanners.createdCount(), 0);
        QCOMPARE(t.fake.clock.waitingCount(), 0);
        QVERIFY(!t.fake.battery.monitoring);
        // Covers timers the screen owns as children, none of which may be running yet.
        for (const QTimer* timer : screen->findChildren<QTimer*>())
            QVERIFY(!timer->isActive());
        QCOMPARE(t.fake.settings.syncCount(), syncs);
        QVERIFY(t.store.results().isEmpty());
        QVERIFY(t.store.ran().isEmpty());

        // Pushed, it shows its title.
        velk::NavigationStack stack(screen.release());
        QCOMPARE(stack.shownTitle(), title);
    }
};

VELK_TEST_MAIN(TestEntryScreens)
#include "TestEntryScreens.moc"
