/*
 * Each test starts its own SensorProxyTestService and builds LinuxDeviceSensors on that service's
 * connection. It then claims sensors with beginOrientationNotifications or
 * setProximityMonitoringEnabled, feeds simulated readings through setAcceleration and
 * setProximity, and uses waitFor to poll until the sensors' public state catches up. Presence
 * reads unknown before any claim, turns present or absent once the proxy answers, and drops back
 * to unknown while the proxy is stopped.
 */
#include "platform/linux/sensors/LinuxDeviceSensors.h"
#include "support/SensorProxyTestService.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QSignalSpy>

using velk::DeviceOrientation;
using velk::SensorPresence;
using velk::test::SensorProxyTestService;

// Registers both enums with Qt's metatype system so their values can be held in a QVariant.
Q_DECLARE_METATYPE(DeviceOrientation)
Q_DECLARE_METATYPE(SensorPresence)

namespace {

// The proxy polls every 0.7 s or so; the bound only keeps a loaded machine from failing a test.
constexpr int changeWithinMs = SensorProxyTestService::answerWithinMs;

// Same polling as waitUntil, but bounded by the proxy's answer time rather than by waitUntil's own
// default.
bool waitFor(const std::function<bool()>& condition) {
    return velk::test::waitUntil(condition, changeWithinMs);
}

} // namespace

// LinuxDeviceSensors against the real iio-sensor-proxy, reading sensors simulated by umockdev.
class TestLinuxDeviceSensors : public QObject {
    Q_OBJECT

private slots:
    void orientationFollowsTheAccelerometer() {
        SensorProxyTestService proxy;
        QVERIFY(proxy.isValid());
        velk::LinuxDeviceSensors sensors(proxy.connection());
        // Nothing has been claimed yet, so the sensors cannot tell whether an accelerometer
        // exists.
        QCOMPARE(sensors.orientationPresence(), SensorPresence::unknown);
        QSignalSpy turns(&sensors, &velk::DeviceSensors::orientationChanged);
        sensors.beginOrientationNotifications();
        QVERIFY(waitFor([&] { return sensors.orientationPresence() == SensorPresence::present; }));
        // The proxy names no orientation before its first poll of the claimed sensor; upright it is
        // then portrait.
        QVERIFY(waitFor([&] { return sensors.orientation() == DeviceOrientation::portrait; }));

        // Each row puts a gravity of 256 along one axis. For example, x = 256 should read as
        // landscapeRight. The last row, y = -256, is portrait again, so the loop ends where it
        // began.
        const struct {
            int x, y, z;
            DeviceOrientation orientation;
        } turnsTo[] = {{256, 0, 0, DeviceOrientation::landscapeRight},
                       {0, 256, 0, DeviceOrientation::portraitUpsideDown},
                       {-256, 0, 0, DeviceOrientation::landscapeLeft},
                       {0, -256, 0, DeviceOrientation::portrait}};
        for (const auto& turn : turnsTo) {
            // Taken before each turn, so every turn has to emit at least one orientationChanged of
            // its own, not just rely on an earlier one.
            const qsizetype before = turns.count();
            QVERIFY(proxy.setAcceleration(turn.x, turn.y, turn.z));
            QVERIFY2(waitFor([&] { return sensors.orientation() == turn.orientation; }),
                     qPrintable(QString::number(int(sensors.orientation()))));
            QVERIFY(turns.count() > before);
        }

        sensors.endOrientationNotifications();
        // Once notifications end, the last known orientation is no longer reported.
        QCOMPARE(sensors.orientation(), DeviceOrientation::unknown);
    }

    void proximityNearThenFar() {
        SensorProxyTestService proxy;
        QVERIFY(proxy.isValid());
        velk::LinuxDeviceSensors sensors(proxy.connection());
        QSignalSpy changes(&sensors, &velk::DeviceSensors::proximityStateChanged);
        sensors.setProximityMonitoringEnabled(true);
        QVERIFY(waitFor([&] { return sensors.proximityPresence() == SensorPresence::present; }));
        // A freshly claimed proximity sensor starts out far.
        QVERIFY(!sensors.proximityState());

        QVERIFY(proxy.setProximity(200));
        QVERIFY(waitFor([&] { return sensors.proximityState(); }));
        QVERIFY(proxy.setProximity(0));
        QVERIFY(waitFor([&] { return !sensors.proximityState(); }));
        // Exactly one change for near and one for far; becoming present emits none.
        QCOMPARE(changes.count(), 2);
    }

    void aSensorTheMachineLacksIsAbsent_data() {
        QTest::addColumn<bool>("accelerometer");
        QTest::addColumn<bool>("proximity");
        QTest::newRow("only an accelerometer") << true << false;
        QTest::newRow("only a proximity sensor") << false << true;
    }
    void aSensorTheMachineLacksIsAbsent() {
        QFETCH(bool, accelerometer);
        QFETCH(bool, proximity);
        // Only the sensors flagged here exist on the simulated machine.
        SensorProxyTestService proxy({accelerometer, proximity});
        QVERIFY(proxy.isValid());
        velk::LinuxDeviceSensors sensors(proxy.connection());
        sensors.setProximityMonitoringEnabled(true);
        sensors.beginOrientationNotifications();
        const auto presence = [](bool present) {
            return present ? SensorPresence::present : SensorPresence::absent;
        };
        QVERIFY(waitFor([&] {
            return sensors.proximityPresence() == presence(proximity) &&
                   sensors.orientationPresence() == presence(accelerometer);
        }));
        // An absent proximity sensor still reads as far, not as an error.
        QCOMPARE(sensors.proximityState(), false);
        // With no accelerometer, orientation stays unknown instead of defaulting to portrait.
        if (!accelerometer)
            QCOMPARE(sensors.orientation(), DeviceOrientation::unknown);
    }

    // The proxy restarts: while it is away nothing is known, and the new one, which knows nothing
    // of the old claims, is claimed again (it polls and announces only claimed sensors).
    void aProxyThatRestartsIsClaimedAgain() {
        SensorProxyTestService proxy;
        QVERIFY(proxy.isValid());
        velk::LinuxDeviceSensors sensors(proxy.connection());
        sensors.setProximityMonitoringEnabled(true);
        sensors.beginOrientationNotifications();
        QVERIFY(waitFor([&] { return sensors.orientation() == DeviceOrientation::portrait; }));

        // Stopping the proxy must reset presence, since the sensors can no longer know what
        // exists.
        proxy.stop();
        QVERIFY(waitFor([&] {
            return sensors.proximityPresence() == SensorPresence::unknown &&
                   sensors.orientationPresence() == SensorPresence::unknown;
        }));
        QCOMPARE(sensors.orientation(), DeviceOrientation::unknown);

        QVERIFY(proxy.start());
        QVERIFY(waitFor([&] { return sensors.orientation() == DeviceOrientation::portrait; }));
        // Proximity comes back without the test enabling it again, so the sensors reclaimed it on
        // the restarted proxy themselves.
        QCOMPARE(sensors.proximityPresence(), SensorPresence::present);
        // New readings still arrive after the restart, which shows the new claims are live and not
        // just restored state.
        QVERIFY(proxy.setAcceleration(256, 0, 0));
        QVERIFY(waitFor([&] { return sensors.orientation() == DeviceOrientation::landscapeRight; }));
        QVERIFY(proxy.setProximity(200));
        QVERIFY(waitFor([&] { return sensors.proximityState(); }));
    }
};

VELK_TEST_MAIN(TestLinuxDeviceSensors)
#include "TestLinuxDeviceSensors.moc"
