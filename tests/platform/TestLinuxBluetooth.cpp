/*
 * Checks LinuxBluetooth against python-dbusmock's BlueZ template, on a private bus that this
 * process takes as its system bus. Each test starts BlueZ with one adapter, or leaves it out. It
 * then makes a central through LinuxBluetooth and records every state its stateUpdated signal
 * reports. cleanup stops the mock, so the next test begins with no BlueZ. One test holds back
 * BlueZ's GetManagedObjects answer with marker files in a temporary directory, to show that this
 * thread's event loop keeps turning while the adapter is looked up.
 */
#include "platform/linux/radios/LinuxBluetooth.h"
#include "support/DBusTestBus.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using velk::BluetoothState;
using velk::test::DBusMock;
using velk::test::DBusTestBus;
using velk::test::MockMethod;

namespace {

const QString bluezService = QStringLiteral("org.bluez");
const QString adapterPath = QStringLiteral("/org/bluez/hci0");
const QString adapterInterface = QStringLiteral("org.bluez.Adapter1");

// The body of a GetManagedObjects that answers only once `release` exists (at most 15 s), noting
// in `called` and `answered` when it was asked and when it answered.
QString answerWhenReleased(const QString& release, const QString& called, const QString& answered) {
    // Wraps a path in single quotes so it becomes a Python string literal inside the generated
    // method body.
    const auto quoted = [](const QString& path) { return QStringLiteral("'") + path + QStringLiteral("'"); };
    // The body writes `called` first. It then polls for `release` every 10 ms until 15 s have
    // passed, returns every mocked object except the root '/' with its properties, and writes
    // `answered` last. %1, %2 and %3 take release, called and answered in that order.
    return QStringLiteral("import os, time\n"
                          "open(%2, 'w').close()\n"
                          "limit = time.time() + 15\n"
                          "while not os.path.exists(%1) and time.time() < limit:\n"
                          "    time.sleep(0.01)\n"
                          "ret = {dbus.ObjectPath(p): o.props for p, o in objects.items() if p != '/'}\n"
                          "open(%3, 'w').close()\n")
        .arg(quoted(release), quoted(called), quoted(answered));
}

} // namespace

class TestLinuxBluetooth : public QObject {
    Q_OBJECT

    std::unique_ptr<DBusTestBus> m_bus;
    // An empty directory given to LinuxBluetooth as its root; it also holds the first test's
    // marker files.
    QTemporaryDir m_dir;
    DBusMock* m_bluez = nullptr;

    // BlueZ from python-dbusmock's template, with one adapter.
    DBusMock* startBlueZ() {
        // Stored before the adapter is added, so cleanup stops the mock even when AddAdapter fails
        // and this returns null.
        DBusMock* bluez = m_bus->startTemplate(QStringLiteral("bluez5"), bluezService, QStringLiteral("/"));
        m_bluez = bluez;
        if (!bluez)
            return nullptr;
        // Creates the adapter that appears at adapterPath; only a proper reply counts as success.
        const QDBusMessage reply =
            bluez->call(QStringLiteral("/"), QStringLiteral("org.bluez.Mock"), QStringLiteral("AddAdapter"),
                        {QStringLiteral("hci0"), QStringLiteral("velk-test")});
        return reply.type() == QDBusMessage::ReplyMessage ? bluez : nullptr;
    }

private slots:
    void initTestCase() {
        m_bus = std::make_unique<DBusTestBus>(DBusTestBus::Kind::system);
        QVERIFY(m_bus->isValid());
        // Qt's Bluetooth backend always takes the system bus: for this process, the test's bus.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus->address().toUtf8());
    }

    // Each test starts from a bus without BlueZ.
    void cleanup() {
        if (m_bluez)
            m_bluez->stop();
        m_bluez = nullptr;
    }

    // A BlueZ that takes its time keeps only the adapter's thread waiting.
    void theAdapterIsMadeWhileItsMakerRunsOn() {
        DBusMock* bluez = startBlueZ();
        QVERIFY(bluez);
        const QString release = m_dir.filePath(QStringLiteral("release"));
        const QString called = m_dir.filePath(QStringLiteral("called"));
        const QString answered = m_dir.filePath(QStringLiteral("answered"));
        QVERIFY(
            bluez->addMethod(QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                             {QStringLiteral("GetManagedObjects"), QString(), QStringLiteral("a{oa{sa{sv}}}"),
                              answerWhenReleased(release, called, answered)}));

        bool turned = false;
        // Runs only when this thread's event loop turns, so `turned` being true proves the loop
        // was not blocked while BlueZ was being asked.
        QTimer::singleShot(0, this, [&] { turned = true; });
        QList<BluetoothState> states;
        velk::LinuxBluetooth bluetooth(m_dir.path());
        std::unique_ptr<velk::BluetoothCentral> central = bluetooth.makeCentral({});
        connect(central.get(), &velk::BluetoothCentral::stateUpdated, this,
                [&](BluetoothState state) { states.append(state); });

        // BlueZ is being asked and has not answered, and this thread's event loop turns meanwhile.
        QVERIFY(velk::test::waitUntil([&] { return turned && QFile::exists(called); }));
        // The mock is still waiting for the release file, so no state can have been reported yet.
        QVERIFY(!QFile::exists(answered));
        QVERIFY(states.isEmpty());

        // Creating the release file lets the mock answer; the only state reported after that is
        // poweredOn.
        QVERIFY(QFile(release).open(QIODevice::WriteOnly));
        QVERIFY(velk::test::waitUntil([&] { return !states.isEmpty(); }));
        QCOMPARE(states, QList<BluetoothState>{BluetoothState::poweredOn});
        central.reset();
    }

    void theAdaptersChangesArrive() {
        DBusMock* bluez = startBlueZ();
        QVERIFY(bluez);
        QList<BluetoothState> states;
        velk::LinuxBluetooth bluetooth(m_dir.path());
        std::unique_ptr<velk::BluetoothCentral> central = bluetooth.makeCentral({});
        connect(central.get(), &velk::BluetoothCentral::stateUpdated, this,
                [&](BluetoothState state) { states.append(state); });
        QVERIFY(velk::test::waitUntil([&] { return !states.isEmpty(); }));
        QCOMPARE(states.last(), BluetoothState::poweredOn);

        // Turning the adapter off on the mock must show up as a later poweredOff state.
        QVERIFY(bluez->setProperty(adapterPath, adapterInterface, QStringLiteral("Powered"), false));
        QVERIFY(velk::test::waitUntil([&] { return states.last() == BluetoothState::poweredOff; }));
        central.reset();
    }

    // No BlueZ on the bus and no adapter listed by the kernel.
    void withoutBlueZOrAnAdapterThereIsNoBluetooth() {
        // The previous tests' cleanup must have removed BlueZ from the bus.
        QVERIFY(!m_bus->hasOwner(bluezService));
        QTemporaryDir root;
        // The directory exists but lists no adapter.
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("sys/class/bluetooth")));
        QList<BluetoothState> states;
        velk::LinuxBluetooth bluetooth(root.path());
        std::unique_ptr<velk::BluetoothCentral> central = bluetooth.makeCentral({});
        connect(central.get(), &velk::BluetoothCentral::stateUpdated, this,
                [&](BluetoothState state) { states.append(state); });
        QVERIFY(velk::test::waitUntil([&] { return !states.isEmpty(); }));
        // Exactly one state, unsupported, and nothing before or after it.
        QCOMPARE(states, QList<BluetoothState>{BluetoothState::unsupported});
    }
};

VELK_TEST_MAIN(TestLinuxBluetooth)
#include "TestLinuxBluetooth.moc"
