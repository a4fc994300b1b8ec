/*
 * Runs LinuxTelephony, LinuxBiometrics and LinuxIdleTimer against python-dbusmock services on
 * private buses, and against fprintd through FprintdTestService. A first test checks that the bus
 * harness itself carries properties and signals and releases a name on stop. Telephony tests build
 * modems and SIMs as mock objects, read once through QCoro::waitFor and compare the maps of the
 * resulting TelephonyReading. Some of them make mock methods slow, to show that a read gives up at
 * its deadline while this thread's event loop keeps running. Idle timer tests check which Inhibit
 * and UnInhibit calls reach the mock, and with which cookie. Biometric tests keep the production
 * time limits but put them on a FakeClock that stands still.
 */
#include "platform/linux/biometrics/LinuxBiometrics.h"
#include "platform/linux/modem/LinuxTelephony.h"
#include "platform/linux/system/LinuxIdleTimer.h"
#include "support/DBusTestBus.h"
#include "support/FakeClock.h"
#include "support/FprintdTestService.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QCoro/QCoroTask>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

using velk::test::DBusMock;
using velk::test::DBusTestBus;
using velk::test::FprintdTestService;
using velk::test::MockMethod;

// Registered so these types can be held in a QVariant, which QTest data columns need.
Q_DECLARE_METATYPE(velk::ServiceMap)
Q_DECLARE_METATYPE(velk::BiometricProblem)

namespace {

// Bits of ModemManager's access technology flags; the tests expect lte read as LTE and umts as
// WCDMA.
constexpr quint32 lte = 1u << 14;
constexpr quint32 umts = 1u << 5;

const QString mmService = QStringLiteral("org.freedesktop.ModemManager1");
const QString mmRoot = QStringLiteral("/org/freedesktop/ModemManager1");
const QString modemInterface = QStringLiteral("org.freedesktop.ModemManager1.Modem");
const QString modem3gppInterface = QStringLiteral("org.freedesktop.ModemManager1.Modem.Modem3gpp");
const QString simInterface = QStringLiteral("org.freedesktop.ModemManager1.Sim");
const QString modem0 = QStringLiteral("/org/freedesktop/ModemManager1/Modem/0");
const QString modem1 = QStringLiteral("/org/freedesktop/ModemManager1/Modem/1");
const QString sim0 = QStringLiteral("/org/freedesktop/ModemManager1/SIM/0");
const QString sim1 = QStringLiteral("/org/freedesktop/ModemManager1/SIM/1");

const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// Answers come at once from the mocks; the bound only keeps a loaded machine from failing a test.
constexpr int answerWithinMs = 10'000;

QVariant objectPath(const QString& path) {
    // Wrapped as QDBusObjectPath so the mock exports an object path rather than a string; the
    // wrong-type test sends a plain string to show the difference.
    return QVariant::fromValue(QDBusObjectPath(path));
}

QVariant objectPaths(const QStringList& paths) {
    QList<QDBusObjectPath> list;
    for (const QString& path : paths)
        list.append(QDBusObjectPath(path));
    // The same for a list, which the mock exports as an array of object paths.
    return QVariant::fromValue(list);
}

// A modem as ModemManager exports it: its modem and 3GPP interfaces.
bool addModem(DBusMock& mock, const QString& path, const QVariantMap& modem, const QString& operatorName) {
    // Both interfaces go on the same object; the operator name lives on the 3GPP one.
    return mock.addObject(path, modemInterface, modem) &&
           mock.addProperties(path, modem3gppInterface, {{"OperatorName", operatorName}});
}

bool addSim(DBusMock& mock, const QString& path, uint simType) {
    // The tests treat SIM type 2 as embedded and type 1 as not.
    return mock.addObject(path, simInterface, {{"SimType", simType}});
}

velk::TelephonyReading read(velk::LinuxTelephony& telephony) {
    // waitFor runs an event loop until the coroutine ends, so timers on this thread keep firing
    // while the mocks are slow.
    return QCoro::waitFor(telephony.read());
}

bool isEmpty(const velk::TelephonyReading& reading) {
    // True when none of the three fields is set, which is what a read with no answering service
    // gives; a service with no modems gives empty maps instead.
    return !reading.serviceSubscriberCellularProviders && !reading.serviceCurrentRadioAccessTechnology &&
           !reading.supportsEmbeddedSIM;
}

// Collects the signals a connection delivers to it.
class SignalLog : public QObject {
    Q_OBJECT

public:
    QList<QDBusMessage> messages;

public slots:
    // A slot, so it can be attached through QDBusConnection::connect with a SLOT() string.
    void received(const QDBusMessage& message) { messages.append(message); }
};

} // namespace

class TestLinuxBusServices : public QObject {
    Q_OBJECT

private slots:
    void theBusCarriesTemplatesPropertiesAndSignals() {
        const QString login = "org.freedesktop.login1";
        const QString loginPath = "/org/freedesktop/login1";
        const QString manager = "org.freedesktop.login1.Manager";
        DBusTestBus bus;
        DBusMock* mock = bus.startTemplate("logind", login, loginPath);
        QVERIFY(mock);
        QDBusConnection client = bus.connection();
        SignalLog changes;
        SignalLog sleeps;
        QVERIFY(client.connect(login, loginPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                               &changes, SLOT(received(QDBusMessage))));
        QVERIFY(client.connect(login, loginPath, manager, "PrepareForSleep", &sleeps,
                               SLOT(received(QDBusMessage))));

        // Setting a property on the mock must both emit PropertiesChanged and change what Get
        // returns.
        QVERIFY(mock->setProperty(loginPath, manager, "IdleHint", true));
        QVERIFY(velk::test::waitUntil([&] { return !changes.messages.isEmpty(); }));
        const QDBusMessage idle =
            mock->call(loginPath, "org.freedesktop.DBus.Properties", "Get", {manager, "IdleHint"});
        QCOMPARE(idle.arguments().value(0).value<QDBusVariant>().variant(), QVariant(true));

        // The signature "b" sends the argument as a D-Bus boolean.
        QVERIFY(mock->emitSignal(loginPath, manager, "PrepareForSleep", "b", {true}));
        QVERIFY(velk::test::waitUntil([&] { return !sleeps.messages.isEmpty(); }));
        QCOMPARE(sleeps.messages.constFirst().arguments(), QVariantList{true});

        // Stopping the mock must release its bus name.
        mock->stop();
        QVERIFY(velk::test::waitUntil([&] { return !bus.hasOwner(login); }));
    }

    void telephonyWithoutModemManagerStartsNothing() {
        DBusTestBus bus;
        QVERIFY(bus.isValid());
        // Were the bus asked to start ModemManager, this would leave a mark.
        QTemporaryDir marks;
        const QString started = marks.filePath("started");
        // Activating the ModemManager name would run touch on the mark file.
        QVERIFY(bus.addActivatableService(mmService, {"/usr/bin/touch", started}));
        velk::LinuxTelephony telephony(bus.connection(), answerWithinMs);
        QVERIFY(isEmpty(read(telephony)));
        QVERIFY(!QFileInfo::exists(started));
        // No other process took the name either.
        QVERIFY(!bus.hasOwner(mmService));
    }

    void telephonyWithoutABusHasNoService() {
        // The connection is not connected, and the read must still finish with nothing set.
        velk::LinuxTelephony telephony(QDBusConnection(QStringLiteral("never connected")));
        QVERIFY(isEmpty(read(telephony)));
    }

    void telephonyWithoutModemsReportsEmptyMaps() {
        DBusTestBus bus;
        QVERIFY(bus.startMock(mmService, mmRoot, mmService, true));
        velk::LinuxTelephony telephony(bus.connection(), answerWithinMs);
        const velk::TelephonyReading reading = read(telephony);
        // A running ModemManager with no modems gives maps that are present but empty, unlike a
        // missing service.
        QCOMPARE(reading.serviceSubscriberCellularProviders, velk::ServiceMap());
        QCOMPARE(reading.serviceCurrentRadioAccessTechnology, velk::ServiceMap());
        QVERIFY(!reading.supportsEmbeddedSIM);
    }

    void telephonyReadsOneModemOnLte() {
        DBusTestBus bus;
        DBusMock* mock = bus.startMock(mmService, mmRoot, mmService, true);
        QVERIFY(mock);
        QVERIFY(addModem(*mock, modem0,
                         {{"Sim", objectPath(sim0)},
                          {"SimSlots", objectPaths({sim0})},
                          {"State", 11},
                          {"AccessTechnologies", lte}},
                         "Vodafone"));
        // Type 1, so there is no embedded SIM.
        QVERIFY(addSim(*mock, sim0, 1));
        velk::LinuxTelephony telephony(bus.connection(), answerWithinMs);
        const velk::TelephonyReading reading = read(telephony);
        // The maps are keyed by modem object path.
        QCOMPARE(reading.serviceSubscriberCellularProviders, velk::ServiceMap({{modem0, "Vodafone"}}));
        QCOMPARE(reading.serviceCurrentRadioAccessTechnology,
                 velk::ServiceMap({{modem0, "CTRadioAccessTechnologyLTE"}}));
        QVERIFY(!reading.supportsEmbeddedSIM);
        // One reading asks for the modems once.
        QCOMPARE(mock->methodCalls(mmRoot, "GetManagedObjects").size(), 1);
    }

    void telephonyReadsTwoModemsAndTheirEmbeddedSim() {
        DBusTestBus bus;
        DBusMock* mock = bus.startMock(mmService, mmRoot, mmService, true);
        QVERIFY(mock);
        QVERIFY(addModem(*mock, modem0,
                         {{"Sim", objectPath(sim0)},
                          {"SimSlots", objectPaths({sim0})},
                          {"State", 11},
                          {"AccessTechnologies", umts}},
                         "O2"));
        // Its active slot is empty; an embedded SIM sits in the other one.
        QVERIFY(addModem(*mock, modem1,
                         {{"Sim", objectPath("/")},
                          {"SimSlots", objectPaths({"/", sim1})},
                          {"State", 8},
                          {"AccessTechnologies", lte}},
                         ""));
        QVERIFY(addSim(*mock, sim0, 1));
        // Type 2 marks sim1 as embedded; sitting in a slot other than the active one is enough for
        // supportsEmbeddedSIM.
        QVERIFY(addSim(*mock, sim1, 2));
        velk::LinuxTelephony telephony(bus.connection(), answerWithinMs);
        const velk::TelephonyReading reading = read(telephony);
        // modem1's active SIM is "/", so it gets no provider entry, yet it is still listed with
        // its technology.
        QCOMPARE(reading.serviceSubscriberCellularProviders, velk::ServiceMap({{modem0, "O2"}}));
        QCOMPARE(reading.serviceCurrentRadioAccessTechnology,
                 velk::ServiceMap(
                     {{modem0, "CTRadioAccessTechnologyWCDMA"}, {modem1, "CTRadioAccessTechnologyLTE"}}));
        QVERIFY(reading.supportsEmbeddedSIM);
    }

    void telephonyIgnoresPropertiesOfTheWrongType() {
        DBusTestBus bus;
        DBusMock* mock = bus.startMock(mmService, mmRoot, mmService, true);
        QVERIFY(mock);
        // A SIM given as text, a state as text, no access technologies at all.
        QVERIFY(addModem(*mock, modem0, {{"Sim", sim0}, {"State", "registered"}}, "Vodafone"));
        // Numbers given as text or of another sign, an operator name as a number, an embedded SIM's
        // type as text and its EID as a number.
        QVERIFY(mock->addObject(
            modem1, modemInterface,
            {{"Sim", objectPath(sim1)}, {"State", "11"}, {"AccessTechnologies", QString::number(lte)}}));
        QVERIFY(mock->addProperties(modem1, modem3gppInterface, {{"OperatorName", 42}}));
        QVERIFY(mock->addObject(sim1, simInterface, {{"SimType", "2"}, {"Eid", 8904903}}));
        // A modem without any property.
        QVERIFY(mock->addObject("/org/freedesktop/ModemManager1/Modem/2", modemInterface, {}));
        velk::LinuxTelephony telephony(bus.connection(), answerWithinMs);
        const velk::TelephonyReading reading = read(telephony);
        // Only modem1 names its SIM as an object path, so only it gets a provider entry; its
        // operator name came as a number and becomes empty.
        QCOMPARE(reading.serviceSubscriberCellularProviders, velk::ServiceMap({{modem1, ""}}));
        // No modem has its state and technologies both as numbers, so none enters the technology
        // map.
        QCOMPARE(reading.serviceCurrentRadioAccessTechnology, velk::ServiceMap());
        // The embedded SIM's type came as text, so it does not count.
        QVERIFY(!reading.supportsEmbeddedSIM);
    }

    // Slots given as another kind of list are no slots: read as object paths they never end.
    void telephonyTakesSimSlotsOfAnotherTypeAsNone() {
        DBusTestBus bus;
        DBusMock* mock = bus.startMock(mmService, mmRoot, mmService, true);
        QVERIFY(mock);
        QVERIFY(addModem(*mock, modem0,
                         {{"Sim", objectPath(sim0)},
                          {"SimSlots", QVariant::fromValue(QList<int>{1, 2})},
                          {"State", 11},
                          {"AccessTechnologies", lte}},
                         "Vodafone"));
        // A map in place of the slot list.
        QVERIFY(addModem(*mock, modem1, {{"SimSlots", QVariantMap{{"a", 1}}}}, ""));
        QVERIFY(addSim(*mock, sim0, 1));
        velk::LinuxTelephony telephony(bus.connection(), answerWithinMs);
        const velk::TelephonyReading reading = read(telephony);
        QCOMPARE(reading.serviceSubscriberCellularProviders, velk::ServiceMap({{modem0, "Vodafone"}}));
        QCOMPARE(reading.serviceCurrentRadioAccessTechnology,
                 velk::ServiceMap({{modem0, "CTRadioAccessTechnologyLTE"}}));
        // Neither odd slot list is followed, and sim0 is type 1.
        QVERIFY(!reading.supportsEmbeddedSIM);
    }

    void telephonyGivesUpOnALateServiceWithoutBlocking() {
        DBusTestBus bus;
        DBusMock* mock = bus.startMock(mmService, mmRoot, mmService);
        QVERIFY(mock);
        // Answers long after the time the client allows (the mock is killed at the end anyway).
        QVERIFY(mock->addMethod(
            mmRoot, "org.freedesktop.DBus.ObjectManager",
            {"GetManagedObjects", "", "a{oa{sa{sv}}}", "import time\ntime.sleep(30)\nret = {}"}));
        // A 300 ms limit against a 30 s sleep.
        velk::LinuxTelephony telephony(bus.connection(), 300);
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        // Ticks every 10 ms while the read waits; more than three ticks shows that this thread's
        // event loop ran meanwhile.
        tick.start(10);
        const velk::TelephonyReading reading = read(telephony);
        // No answer counts as no map: no service and no registration.
        QVERIFY(isEmpty(reading));
        QVERIFY(ticks > 3);
    }

    // One deadline for the whole reading, however slow the service: an answer just inside it
    // counts, one just outside it does not, and a modem with 300 SIMs that never answer ends
    // the reading there.
    void telephonyReadsWithinOneDeadline_data() {
        QTest::addColumn<int>("listAfterMs");
        QTest::addColumn<int>("simAfterMs");
        QTest::addColumn<bool>("modems");
        QTest::addColumn<bool>("embedded");
        // The deadline's value is LinuxTelephony's own; the rows sit one second on either side of
        // it.
        const int deadline = velk::LinuxTelephony::defaultReadDeadlineMs;
        QTest::newRow("modems listed just inside") << deadline - 1'000 << 0 << true << true;
        QTest::newRow("modems listed just outside") << deadline + 1'000 << 0 << false << false;
        QTest::newRow("SIM answers just inside") << 0 << deadline - 1'000 << true << true;
        // The listing answers at once, but sim0 answers only after 60 s, far past the deadline;
        // every call queued behind it waits too.
        QTest::newRow("300 silent SIMs") << 0 << 60'000 << true << false;
    }
    void telephonyReadsWithinOneDeadline() {
        QFETCH(int, listAfterMs);
        QFETCH(int, simAfterMs);
        QFETCH(bool, modems);
        DBusTestBus bus;
        DBusMock* mock = bus.startMock(mmService, mmRoot, mmService, true);
        QVERIFY(mock);
        QStringList simSlots{sim0};
        for (int slot = 1; slot < 300; ++slot)
            simSlots.append(QStringLiteral("/org/freedesktop/ModemManager1/SIM/%1").arg(slot));
        QVERIFY(addModem(*mock, modem0,
                         {{"Sim", objectPath(sim0)},
                          {"SimSlots", objectPaths(simSlots)},
                          {"State", 11},
                          {"AccessTechnologies", lte}},
                         "Vodafone"));
        // Type 2, so an answer that comes in time makes supportsEmbeddedSIM true.
        QVERIFY(addSim(*mock, sim0, 2));
        // The mock answers one call at a time: while it waits, every other call waits too.
        const auto answerAfter = [](int ms, const QString& answer) {
            // Python's sleep takes seconds, so 60'000 ms becomes 60.
            return QStringLiteral("import time\ntime.sleep(%1)\nret = %2").arg(ms / 1000.0).arg(answer);
        };
        // Replaces the listing with one that returns every object below the ModemManager root,
        // after the delay.
        if (listAfterMs > 0)
            QVERIFY(mock->addMethod(mmRoot, "org.freedesktop.DBus.ObjectManager",
                                    {"GetManagedObjects", "", "a{oa{sa{sv}}}",
                                     answerAfter(listAfterMs, "{dbus.ObjectPath(k): objects[k].props for k "
                                                              "in objects.keys() if k.startswith('" +
                                                                  mmRoot + "/')}")}));
        // Only sim0's GetAll is delayed.
        if (simAfterMs > 0)
            QVERIFY(mock->addMethod(
                sim0, "org.freedesktop.DBus.Properties",
                {"GetAll", "s", "a{sv}", answerAfter(simAfterMs, "{'SimType': dbus.UInt32(2)}")}));

        // No limit is given, so the read runs against the production deadline the rows are built
        // around.
        velk::LinuxTelephony telephony(bus.connection());
        QElapsedTimer elapsed;
        elapsed.start();
        const velk::TelephonyReading reading = read(telephony);
        // Two seconds of slack above the deadline for a loaded machine.
        QVERIFY2(elapsed.elapsed() < velk::LinuxTelephony::defaultReadDeadlineMs + 2'000,
                 qPrintable(QString::number(elapsed.elapsed())));
        if (modems) {
            QCOMPARE(reading.serviceSubscriberCellularProviders, velk::ServiceMap({{modem0, "Vodafone"}}));
            QCOMPARE(reading.serviceCurrentRadioAccessTechnology,
                     velk::ServiceMap({{modem0, "CTRadioAccessTechnologyLTE"}}));
        } else {
            QVERIFY(isEmpty(reading));
        }
        // QTEST compares the value with this row's "embedded" column.
        QTEST(reading.supportsEmbeddedSIM, "embedded");
    }

    void biometricsWithoutFprintdHasNoHardware() {
        DBusTestBus bus;
        QVERIFY(bus.isValid());
        velk::FakeClock clock;
        clock.setAutoAdvance(false); // the production limits, on a clock that stands still
        velk::LinuxBiometrics biometrics(bus.connection(), clock);
        const auto context = biometrics.makeContext();
        // With no fprintd on the bus there is nothing to evaluate, and the type stays none.
        QVERIFY(!QCoro::waitFor(context->canEvaluateBiometrics()));
        QCOMPARE(context->biometryType(), velk::BiometryType::none);
    }

    // Against the real fprintd and its virtual reader; the finger is enrolled through fprintd.
    void biometricsReadsTheReaders_data() {
        QTest::addColumn<bool>("reader");
        QTest::addColumn<bool>("enrolled");
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<velk::BiometryType>("type");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<velk::BiometricProblem>("problem");
        const velk::BiometricProblem none = velk::BiometricProblem::none;
        QTest::newRow("no reader") << false << false << true << velk::BiometryType::none << false << none;
        QTest::newRow("a reader without a finger")
            << true << false << true << velk::BiometryType::touchID << false << none;
        QTest::newRow("a reader with a finger")
            << true << true << true << velk::BiometryType::touchID << true << none;
        // Polkit refuses an app outside the active session: the finger is there but cannot be read.
        QTest::newRow("a reader that refuses") << true << true << false << velk::BiometryType::touchID
                                               << false << velk::BiometricProblem::accessRefused;
    }
    void biometricsReadsTheReaders() {
        QFETCH(bool, reader);
        QFETCH(bool, enrolled);
        QFETCH(bool, authorised);
        // The "no reader" row runs fprintd with no device at all.
        FprintdTestService fprintd(reader ? FprintdTestService::Reader::virtualReader
                                          : FprintdTestService::Reader::none);
        QVERIFY(fprintd.isValid());
        if (enrolled)
            QVERIFY(fprintd.enrol(QStringLiteral("right-index-finger")));
        // Decides whether fprintd's authorisation check for this app succeeds.
        QVERIFY(fprintd.setAuthorised(authorised));
        velk::FakeClock clock;
        clock.setAutoAdvance(false); // the production limits, on a clock that stands still
        velk::LinuxBiometrics biometrics(fprintd.connection(), clock);
        const auto context = biometrics.makeContext();
        QCOMPARE(context->biometryType(), velk::BiometryType::none); // nothing known before the question
        QTEST(QCoro::waitFor(context->canEvaluateBiometrics()), "ready");
        QTEST(context->biometryType(), "type");
        QTEST(context->problem(), "problem");
        // The question started fprintd when it did not run.
        QVERIFY(fprintd.running());
        // The question's time limits ended with its calls.
        QCOMPARE(clock.waitingCount(), 0);
    }

    void idleTimerInhibitsOnceAndUninhibitsWithItsCookie() {
        DBusTestBus bus;
        DBusMock* mock = bus.startMock(screenSaver, screenSaverPath, screenSaver);
        QVERIFY(mock);
        // Inhibit answers with the cookie 4711, which UnInhibit must get back.
        QVERIFY(mock->addMethod(screenSaverPath, "", {"Inhibit", "ss", "u", "ret = 4711"}));
        QVERIFY(mock->addMethod(screenSaverPath, "", {"UnInhibit", "u", "", ""}));
        velk::LinuxIdleTimer timer(bus.connection(), answerWithinMs);
        timer.setDisabled(true);
        QVERIFY(timer.isDisabled());
        timer.setDisabled(true); // while the first is under way
        QVERIFY(
            velk::test::waitUntil([&] { return !mock->methodCalls(screenSaverPath, "Inhibit").isEmpty(); }));
        // The display is already inhibited, so no second Inhibit call follows.
        timer.setDisabled(true);
        timer.setDisabled(false);
        QVERIFY(!timer.isDisabled());
        QVERIFY(velk::test::waitUntil(
            [&] { return !mock->methodCalls(screenSaverPath, "UnInhibit").isEmpty(); }));
        // Only one Inhibit call went out despite three requests, carrying the app name and reason
        // LinuxIdleTimer sends.
        QCOMPARE(mock->methodCalls(screenSaverPath, "Inhibit"),
                 (QList<QVariantList>{{"velk-diagnostics", "A test keeps the display awake"}}));
        // UnInhibit receives the cookie from Inhibit's answer.
        QCOMPARE(mock->methodCalls(screenSaverPath, "UnInhibit"), (QList<QVariantList>{{4711u}}));
    }

    void idleTimerLetsGoWhenItGoes() {
        DBusTestBus bus;
        DBusMock* mock = bus.startMock(screenSaver, screenSaverPath, screenSaver);
        QVERIFY(mock);
        QVERIFY(mock->addMethod(screenSaverPath, "", {"Inhibit", "ss", "u", "ret = 17"}));
        QVERIFY(mock->addMethod(screenSaverPath, "", {"UnInhibit", "u", "", ""}));
        {
            velk::LinuxIdleTimer timer(bus.connection(), answerWithinMs);
            timer.setDisabled(true);
        }
        // The timer was destroyed right after asking, and its cookie 17 must still reach
        // UnInhibit.
        QVERIFY(velk::test::waitUntil(
            [&] { return !mock->methodCalls(screenSaverPath, "UnInhibit").isEmpty(); }));
        QCOMPARE(mock->methodCalls(screenSaverPath, "UnInhibit"), (QList<QVariantList>{{17u}}));
    }

    // Connecting can take long (without a session bus libdbus tries to start one): the timer
    // connects only when the display is first kept awake, and not on the main thread.
    void idleTimerConnectsWhenFirstNeeded() {
        DBusTestBus bus;
        DBusMock* mock = bus.startMock(screenSaver, screenSaverPath, screenSaver);
        QVERIFY(mock);
        QVERIFY(mock->addMethod(screenSaverPath, "", {"Inhibit", "ss", "u", "ret = 5"}));
        QVERIFY(mock->addMethod(screenSaverPath, "", {"UnInhibit", "u", "", ""}));
        int connections = 0;
        QThread* connectedOn = nullptr;
        const QDBusConnection connection = bus.connection();
        velk::LinuxIdleTimer timer(
            [&] {
                ++connections;
                connectedOn = QThread::currentThread();
                return connection;
            },
            answerWithinMs);
        // Constructing the timer connects nothing.
        QCOMPARE(connections, 0);
        timer.setDisabled(true);
        QVERIFY(
            velk::test::waitUntil([&] { return !mock->methodCalls(screenSaverPath, "Inhibit").isEmpty(); }));
        QCOMPARE(connections, 1);
        // The factory ran on another thread, not the main one.
        QVERIFY(connectedOn != QThread::currentThread());
        timer.setDisabled(false);
        QVERIFY(velk::test::waitUntil(
            [&] { return !mock->methodCalls(screenSaverPath, "UnInhibit").isEmpty(); }));
        timer.setDisabled(true);
        QVERIFY(
            velk::test::waitUntil([&] { return mock->methodCalls(screenSaverPath, "Inhibit").size() == 2; }));
        // The second Inhibit reuses the first connection.
        QCOMPARE(connections, 1);
    }

    void idleTimerWithoutAScreenSaverStartsNothing() {
        DBusTestBus bus;
        QVERIFY(bus.isValid());
        QTemporaryDir marks;
        const QString started = marks.filePath("started");
        QVERIFY(bus.addActivatableService(screenSaver, {"/usr/bin/touch", started}));
        velk::LinuxIdleTimer timer(bus.connection(), answerWithinMs);
        timer.setDisabled(true);
        // The request is reflected at once, even though no service will answer it.
        QVERIFY(timer.isDisabled());
        // A round trip to the bus after the timer's question has been answered.
        QVERIFY(velk::test::waitUntil([&] { return !bus.hasOwner(screenSaver); }));
        timer.setDisabled(false);
        // Neither request made the bus activate the service.
        QVERIFY(!QFileInfo::exists(started));
    }
};

VELK_TEST_MAIN(TestLinuxBusServices)
#include "TestLinuxBusServices.moc"
