/*
 * Tests LinuxDeviceSensors, which takes proximity and accelerometer orientation from
 * iio-sensor-proxy over D-Bus, as seen through the sensors screen on the fake test platform. Each
 * test starts a private bus and puts a mock proxy on it, either from the iio-sensors-proxy
 * template or built by hand with startProxy. It then hands the bus connection to
 * LinuxSensorsScreen. Readings are changed with setReading or setProperty, and the checks read the
 * screen's labels, its absent lines and the ResultStore's results 33 and 41. These two results are
 * tied to proximity and to orientation. Showing the view claims the sensors and hiding it releases
 * them, which owners confirms through the mock's claim lists.
 */
#include "components/AbsentPartLine.h"
#include "platform/Platform.h"
#include "platform/linux/sensors/LinuxDeviceSensors.h"
#include "results/ResultStore.h"
#include "sensors/SensorBody.h"
#include "sensors/SensorsTestView.h"
#include "support/DBusTestBus.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Label.h"

#include <QDBusVariant>
#include <QJsonObject>
#include <QObject>

using velk::test::DBusMock;
using velk::test::DBusTestBus;

namespace {

// The proxy's bus name, object path and interface; mockInterface is the mock's own control
// interface, used to reach its internal state.
const QString proxyService = QStringLiteral("net.hadess.SensorProxy");
const QString proxyPath = QStringLiteral("/net/hadess/SensorProxy");
const QString proxyInterface = QStringLiteral("net.hadess.SensorProxy");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

// The sensors screen on the fake platform, but with proximity and orientation from
// iio-sensor-proxy on `connection`.
struct LinuxSensorsScreen {
    // t is built before this body runs. deviceSensors is swapped before the view is made, so the
    // view picks up the Linux sensors and not the fake ones.
    explicit LinuxSensorsScreen(QDBusConnection connection) {
        // Replaces the fake service; the fake's typed reference is not used afterwards.
        t.fake.platform().deviceSensors = std::make_unique<velk::LinuxDeviceSensors>(std::move(connection));
        view = std::make_unique<velk::SensorsTestView>(t.env);
    }

    velk::TestEnvironment t;
    std::unique_ptr<velk::SensorsTestView> view;
};

// Changes a sensor reading the way the proxy announces it: to the sensor's claimers only.
bool setReading(DBusMock& mock, const QString& property, const QVariant& value) {
    // The new value is wrapped in a QDBusVariant for SetInternalProperty. Only a normal reply
    // counts as success, so an error reply gives false.
    return mock.call(proxyPath, mockInterface, QStringLiteral("SetInternalProperty"),
                     {proxyInterface, property, QVariant::fromValue(QDBusVariant(value))})
               .type() == QDBusMessage::ReplyMessage;
}

// The reply may carry the list inside a D-Bus variant or bare, and both are unwrapped. A failed
// call has no argument, and the invalid value then yields an empty list.
QStringList owners(DBusMock& mock, const QString& property) {
    const QDBusMessage reply =
        mock.call(proxyPath, mockInterface, QStringLiteral("GetInternalProperty"), {property});
    const QVariant value = reply.arguments().value(0);
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant().toStringList()
                                            : value.toStringList();
}

} // namespace

class TestSensorsLinux : public QObject {
    Q_OBJECT

private slots:
    void proximityNearThenFarUnlocks();
    void orientationsAreCollected();
    void noProxyOnTheBus();
    void noAccelerometerMarksRotation();
    void proxyComingBackIsClaimedAgain();
    void presenceOfAnotherTypeIsNoSensor();
    void readingsOfAnotherTypeAreIgnored();
};

void TestSensorsLinux::proximityNearThenFarUnlocks() {
    DBusTestBus bus;
    QVERIFY(bus.isValid());
    DBusMock* mock = bus.startTemplate(QStringLiteral("iio-sensors-proxy"), proxyService, proxyPath,
                                       {{"has_proximity", true}, {"has_accelerometer", true}});
    QVERIFY(mock);
    QDBusConnection connection = bus.connection();
    // self is this connection's unique bus name; each claim list must hold exactly it.
    const QString self = connection.baseService();
    LinuxSensorsScreen screen(connection);
    velk::ResultStore& store = screen.t.store;

    screen.view->show();
    QVERIFY(velk::test::waitUntil(
        [&] { return owners(*mock, QStringLiteral("ProximityOwners")) == QStringList{self}; }));
    QVERIFY(velk::test::waitUntil(
        [&] { return owners(*mock, QStringLiteral("AccelerometerOwners")) == QStringList{self}; }));
    // The far state read when claiming is not an uncover.
    QVERIFY(!store.hasRun(33));

    // Near alone does not store result 33; the following far completes the near-then-far pattern
    // that does.
    QVERIFY(setReading(*mock, QStringLiteral("ProximityNear"), true));
    QVERIFY(velk::test::waitUntil([&] {
        return screen.view->proximityLabel()->text() ==
               QStringLiteral("Near now: YES   (covered ✓ then uncovered …)");
    }));
    QVERIFY(!store.hasRun(33));
    QVERIFY(setReading(*mock, QStringLiteral("ProximityNear"), false));
    QVERIFY(velk::test::waitUntil([&] { return store.hasRun(33); }));
    QCOMPARE(screen.view->state().proximityValue(), QStringLiteral("near seen: true, far seen: true"));

    // Gone from view, the screen releases both sensors.
    screen.view->hide();
    QVERIFY(velk::test::waitUntil([&] {
        return owners(*mock, QStringLiteral("ProximityOwners")).isEmpty() &&
               owners(*mock, QStringLiteral("AccelerometerOwners")).isEmpty();
    }));
}

// The template starts at "normal", shown as portrait. Then right-up is shown as landscape-left,
// left-up as landscape-right and bottom-up as upside-down, while "undefined" adds nothing. The
// label lists the seen orientations in sorted order.
void TestSensorsLinux::orientationsAreCollected() {
    DBusTestBus bus;
    QVERIFY(bus.isValid());
    DBusMock* mock =
        bus.startTemplate(QStringLiteral("iio-sensors-proxy"), proxyService, proxyPath,
                          {{"has_accelerometer", true}, {"accelerometer_orientation", "normal"}});
    QVERIFY(mock);
    LinuxSensorsScreen screen(bus.connection());
    velk::ResultStore& store = screen.t.store;
    velk::Label* seen = screen.view->orientationsLabel();

    screen.view->show();
    QVERIFY(velk::test::waitUntil([&] { return seen->text() == QStringLiteral("Seen: portrait"); }));
    // This proxy has no proximity sensor: its card can be marked N/A.
    QVERIFY(store.hasRun(33));
    QVERIFY(screen.view->absentLine(33)->absent());
    // The first portrait alone does not store result 41; it is stored once right-up adds a second
    // orientation.
    QVERIFY(!store.hasRun(41));

    QVERIFY(setReading(*mock, QStringLiteral("AccelerometerOrientation"), QStringLiteral("right-up")));
    QVERIFY(velk::test::waitUntil([&] { return store.hasRun(41); }));
    QCOMPARE(seen->text(), QStringLiteral("Seen: landscape-left, portrait"));

    QVERIFY(setReading(*mock, QStringLiteral("AccelerometerOrientation"), QStringLiteral("left-up")));
    QVERIFY(setReading(*mock, QStringLiteral("AccelerometerOrientation"), QStringLiteral("undefined")));
    QVERIFY(setReading(*mock, QStringLiteral("AccelerometerOrientation"), QStringLiteral("bottom-up")));
    QVERIFY(velk::test::waitUntil([&] {
        return seen->text() == QStringLiteral("Seen: landscape-left, landscape-right, portrait, upside-down");
    }));
    // The stored value joins the same names with bare commas, where the label uses comma and
    // space.
    QCOMPARE(screen.view->state().orientationsValue(),
             QStringLiteral("landscape-left,landscape-right,portrait,upside-down"));
}

void TestSensorsLinux::noProxyOnTheBus() {
    DBusTestBus bus;
    QVERIFY(bus.isValid());
    LinuxSensorsScreen screen(bus.connection());
    screen.view->show();
    // Nobody owns the name: the answer is an error at once, not a wait. Neither sensor exists.
    QVERIFY(
        velk::test::waitUntil([&] { return screen.t.store.hasRun(33) && screen.t.store.hasRun(41); }, 2000));
    QVERIFY(screen.view->absentLine(33)->absent());
    QVERIFY(screen.view->absentLine(41)->absent());
    screen.view->hide();

    // Without any bus it is the same, at once.
    LinuxSensorsScreen unconnected{QDBusConnection(QString())};
    unconnected.view->show();
    QVERIFY(unconnected.t.store.hasRun(33));
    QVERIFY(unconnected.t.store.hasRun(41));
}

// Proximity exists here, so result 33 is neither stored nor marked absent, while the missing
// accelerometer marks 41 absent.
void TestSensorsLinux::noAccelerometerMarksRotation() {
    DBusTestBus bus;
    QVERIFY(bus.isValid());
    QVERIFY(bus.startTemplate(QStringLiteral("iio-sensors-proxy"), proxyService, proxyPath,
                              {{"has_proximity", true}, {"has_accelerometer", false}}));
    LinuxSensorsScreen screen(bus.connection());
    screen.view->show();
    QVERIFY(velk::test::waitUntil([&] { return screen.t.store.hasRun(41); }));
    QVERIFY(screen.view->absentLine(41)->absent());
    QVERIFY(!screen.t.store.hasRun(33));
    QVERIFY(!screen.view->absentLine(33)->absent());
}

void TestSensorsLinux::proxyComingBackIsClaimedAgain() {
    DBusTestBus bus;
    QVERIFY(bus.isValid());
    const QJsonObject sensors{{"has_proximity", true}, {"has_accelerometer", true}};
    DBusMock* first =
        bus.startTemplate(QStringLiteral("iio-sensors-proxy"), proxyService, proxyPath, sensors);
    QVERIFY(first);
    QDBusConnection connection = bus.connection();
    const QString self = connection.baseService();
    LinuxSensorsScreen screen(connection);
    screen.view->show();
    QVERIFY(velk::test::waitUntil(
        [&] { return owners(*first, QStringLiteral("ProximityOwners")) == QStringList{self}; }));

    // The proxy restarts: the new one knows nothing of the claims made on the old one.
    first->stop();
    QVERIFY(velk::test::waitUntil([&] { return !bus.hasOwner(proxyService); }));
    DBusMock* second =
        bus.startTemplate(QStringLiteral("iio-sensors-proxy"), proxyService, proxyPath, sensors);
    QVERIFY(second);
    QVERIFY(velk::test::waitUntil([&] {
        return owners(*second, QStringLiteral("ProximityOwners")) == QStringList{self} &&
               owners(*second, QStringLiteral("AccelerometerOwners")) == QStringList{self};
    }));
    // Its readings reach the screen again; a sensor that left for a moment was never reported missing.
    QVERIFY(setReading(*second, QStringLiteral("ProximityNear"), true));
    QVERIFY(setReading(*second, QStringLiteral("ProximityNear"), false));
    QVERIFY(velk::test::waitUntil([&] { return screen.t.store.hasRun(33); }));
    QVERIFY(setReading(*second, QStringLiteral("AccelerometerOrientation"), QStringLiteral("right-up")));
    QVERIFY(velk::test::waitUntil(
        [&] { return screen.view->orientationsLabel()->text() == QStringLiteral("Seen: landscape-left"); }));
    // With only landscape-left seen, result 41 is still not stored.
    QVERIFY(!screen.t.store.hasRun(41));
}

namespace {

// A proxy built by hand, whose properties may be of any type.
DBusMock* startProxy(DBusTestBus& bus, const QVariantMap& properties) {
    // The mock gets the given properties, of any type, plus the four claim and release methods the
    // reader calls. startProxy gives nullptr if adding any of them fails.
    DBusMock* mock = bus.startMock(proxyService, proxyPath, proxyInterface);
    if (!mock || !mock->addProperties(proxyPath, proxyInterface, properties))
        return nullptr;
    for (const QString& method :
         {QStringLiteral("ClaimProximity"), QStringLiteral("ReleaseProximity"),
          QStringLiteral("ClaimAccelerometer"), QStringLiteral("ReleaseAccelerometer")}) {
        if (!mock->addMethod(proxyPath, proxyInterface, {method, "", "", ""}))
            return nullptr;
    }
    return mock;
}

} // namespace

void TestSensorsLinux::presenceOfAnotherTypeIsNoSensor() {
    DBusTestBus bus;
    QVERIFY(bus.isValid());
    // "no" where a boolean is due is no "yes": the sensors count as not stated, so absent.
    QVERIFY(startProxy(bus, {{"HasProximity", "no"},
                             {"HasAccelerometer", "no"},
                             {"ProximityNear", false},
                             {"AccelerometerOrientation", "normal"}}));
    LinuxSensorsScreen screen(bus.connection());
    screen.view->show();
    // Both results are stored with their lines marked absent, the same outcome as having no proxy
    // at all.
    QVERIFY(velk::test::waitUntil([&] { return screen.t.store.hasRun(33) && screen.t.store.hasRun(41); }));
    QVERIFY(screen.view->absentLine(33)->absent());
    QVERIFY(screen.view->absentLine(41)->absent());
}

void TestSensorsLinux::readingsOfAnotherTypeAreIgnored() {
    DBusTestBus bus;
    QVERIFY(bus.isValid());
    DBusMock* mock = startProxy(bus, {{"HasProximity", true},
                                      {"HasAccelerometer", true},
                                      {"ProximityNear", false},
                                      {"AccelerometerOrientation", "normal"}});
    QVERIFY(mock);
    LinuxSensorsScreen screen(bus.connection());
    screen.view->show();
    QVERIFY(velk::test::waitUntil(
        [&] { return screen.view->orientationsLabel()->text() == QStringLiteral("Seen: portrait"); }));

    // Each of the next three changes has the wrong D-Bus type for its property: a string for a
    // boolean, an integer for a string, a string for a boolean.
    QVERIFY(mock->setProperty(proxyPath, proxyInterface, "ProximityNear", "yes"));
    QVERIFY(mock->setProperty(proxyPath, proxyInterface, "AccelerometerOrientation", 3));
    QVERIFY(mock->setProperty(proxyPath, proxyInterface, "HasProximity", "no"));
    // A change the screen does hear, after the others: they have arrived and changed nothing.
    QVERIFY(mock->setProperty(proxyPath, proxyInterface, "AccelerometerOrientation", "left-up"));
    QVERIFY(velk::test::waitUntil([&] {
        return screen.view->orientationsLabel()->text() == QStringLiteral("Seen: landscape-right, portrait");
    }));
    // The proximity label still shows not near, and the ill-typed HasProximity did not mark
    // proximity absent either.
    QCOMPARE(screen.view->proximityLabel()->text(),
             QStringLiteral("Near now: no   (covered … then uncovered …)"));
    QVERIFY(!screen.t.store.hasRun(33));
}

VELK_TEST_MAIN(TestSensorsLinux)
#include "TestSensorsLinux.moc"
