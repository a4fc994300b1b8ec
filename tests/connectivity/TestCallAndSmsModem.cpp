/*
 * Tests the Linux call and text-message service against a ModemManager that scripted D-Bus objects
 * serve on a private test bus. Helpers build one modem with voice, messaging or both, and announce
 * calls with the CallAdded, StateChanged and CallDeleted signals. Tests then drive openURL,
 * sendText and canSendText, the CallWatcher and CallObserver reports, and check which methods the
 * service called on the bus. waitUntil spins the event loop until the asynchronous replies and
 * signals arrive. Each test builds its own bus and service, so the test slots share nothing but
 * the constants in the namespace.
 */
#include "connectivity/CallWatcher.h"
#include "platform/linux/modem/LinuxCallsAndMessages.h"
#include "support/DBusTestBus.h"
#include "support/FakeSession.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Alert.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

using velk::test::DBusMock;
using velk::test::DBusTestBus;
using velk::test::MockMethod;

namespace {

// Bus name, object paths and interface names as ModemManager publishes them; the scripted objects
// must use exactly these for the service to find the modem and its calls.
const QString mmService = QStringLiteral("org.freedesktop.ModemManager1");
const QString mmRoot = QStringLiteral("/org/freedesktop/ModemManager1");
const QString modemInterface = QStringLiteral("org.freedesktop.ModemManager1.Modem");
const QString voiceInterface = QStringLiteral("org.freedesktop.ModemManager1.Modem.Voice");
const QString messagingInterface = QStringLiteral("org.freedesktop.ModemManager1.Modem.Messaging");
const QString callInterface = QStringLiteral("org.freedesktop.ModemManager1.Call");
// createCallCode and createMessageCode number each new object by how many of its kind already
// exist, so the first CreateCall yields call0 and the first Create yields sms0; the tests rely on
// that numbering.
const QString modem0 = QStringLiteral("/org/freedesktop/ModemManager1/Modem/0");
const QString call0 = QStringLiteral("/org/freedesktop/ModemManager1/Call/0");
const QString call1 = QStringLiteral("/org/freedesktop/ModemManager1/Call/1");
const QString sms0 = QStringLiteral("/org/freedesktop/ModemManager1/SMS/0");

// Answers come at once from the mocks; the bound only keeps a loaded machine from failing a test.
constexpr int answerWithinMs = 10'000;

// ModemManager's CreateCall: a new outgoing call object that has not started, announced with
// CallAdded before the reply.
const QString createCallCode = QStringLiteral(
    "path = '/org/freedesktop/ModemManager1/Call/%d' % len([p for p in objects if '/Call/' in p])\n"
    "self.AddObject(path, 'org.freedesktop.ModemManager1.Call', {'State': dbus.Int32(0), "
    "'Direction': dbus.Int32(2), 'Number': args[0]['number']}, [('Start', '', '', '')])\n"
    "self.EmitSignal('org.freedesktop.ModemManager1.Modem.Voice', 'CallAdded', 'o', "
    "[dbus.ObjectPath(path)])\n"
    "ret = dbus.ObjectPath(path)\n");

// Messaging's Create: a new message object whose Send runs `sendCode`.
QString createMessageCode(const QString& sendCode) {
    // QString::arg fills only the numbered %1 with sendCode and leaves Python's %d alone. sendCode
    // must itself be a quoted Python string, such as "''" for an empty Send body that simply
    // replies, or sendFails.
    return QStringLiteral(
               "path = '/org/freedesktop/ModemManager1/SMS/%d' % len([p for p in objects if '/SMS/' in p])\n"
               "self.AddObject(path, 'org.freedesktop.ModemManager1.Sms', {'Number': args[0]['number'], "
               "'Text': args[0]['text']}, [('Send', '', '', %1)])\n"
               "ret = dbus.ObjectPath(path)\n")
        .arg(sendCode);
}

// Quoted as a Python string literal so it can fill the Send body slot; when Send runs, it raises a
// D-Bus error carrying a ModemManager error name, so the reply is an error.
const QString sendFails = QStringLiteral("'raise dbus.exceptions.DBusException(\"no network\", "
                                         "name=\"org.freedesktop.ModemManager1.Error.Core.Failed\")'");

// ModemManager with one modem that offers voice, messaging or both.
DBusMock* startModemManager(DBusTestBus& bus, bool voice, bool messaging, const QString& sendCode = "''") {
    DBusMock* mock = bus.startMock(mmService, mmRoot, mmService, true);
    // Returns nullptr as soon as any step fails, so a test needs only one QVERIFY(mock) to catch a
    // broken setup.
    if (!mock || !mock->addObject(modem0, modemInterface, {{"State", 11}}))
        return nullptr;
    // The Voice interface and CreateCall exist only when voice is asked for; a modem with neither
    // interface is what withoutAModemNothingPlacesTheCall uses to show that neither calls nor
    // messages are offered.
    if (voice && !(mock->addProperties(modem0, voiceInterface, {{"EmergencyOnly", false}}) &&
                   mock->addMethod(modem0, voiceInterface, {"CreateCall", "a{sv}", "o", createCallCode})))
        return nullptr;
    // sendCode becomes the body of Send on every message Create makes, so one mock either sends
    // every message or fails every one.
    if (messaging &&
        !(mock->addProperties(modem0, messagingInterface, {{"DefaultStorage", 0u}}) &&
          mock->addMethod(modem0, messagingInterface, {"Create", "a{sv}", "o", createMessageCode(sendCode)})))
        return nullptr;
    return mock;
}

// The a{sv} argument of a recorded call.
QVariantMap properties(const QVariant& argument) {
    // A recorded argument can arrive still marshalled as a QDBusArgument or already as a map;
    // qdbus_cast unmarshals the first kind into the QVariantMap of number and text.
    if (argument.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(argument.value<QDBusArgument>());
    return argument.toMap();
}

bool emitState(DBusMock& mock, const QString& call, int from, int to) {
    // StateChanged carries the old state, the new state and a reason; the reason is always 0 here.
    // Tests pass the state they last emitted as `from`.
    return mock.emitSignal(call, callInterface, "StateChanged", "iiu", {from, to, 0u});
}

// A call that rings in, as ModemManager announces it.
bool ringIn(DBusMock& mock, const QString& call) {
    // The object is added before CallAdded is emitted, so the properties are already there when
    // the announcement is followed up; State 3 with Direction 1 is what the tests read as an
    // incoming call still ringing.
    return mock.addObject(call, callInterface, {{"State", 3}, {"Direction", 1}, {"Number", "+4412345"}}) &&
           mock.emitSignal(modem0, voiceInterface, "CallAdded", "o",
                           {QVariant::fromValue(QDBusObjectPath(call))});
}

// A call placed from this machine, dialling, as ModemManager announces it.
bool placeOut(DBusMock& mock, const QString& call) {
    // Unlike createCallCode, this call object has no Start method, so a test can follow an
    // outgoing call without going through the confirmation.
    return mock.addObject(call, callInterface, {{"State", 1}, {"Direction", 2}, {"Number", "+123"}}) &&
           mock.emitSignal(modem0, voiceInterface, "CallAdded", "o",
                           {QVariant::fromValue(QDBusObjectPath(call))});
}

// Every report of an observer of its own.
struct Reports : QObject {
    // Appends every callChanged report in arrival order; tests check how many there are and what
    // the last one says. Because `this` is the connection's context, the connection ends when the
    // Reports object is destroyed.
    explicit Reports(velk::CallObserver& observer) {
        connect(&observer, &velk::CallObserver::callChanged, this,
                [this](const velk::ObservedCall& call) { calls.append(call); });
    }
    QList<velk::ObservedCall> calls;
};

// The watcher's state text once the call it follows reaches state 4.
const QString connectedLine = QStringLiteral("Call connected ✓ (speak, listen on the earpiece)");

// ModemManager with one voice modem, followed by a call watcher and by an observer of the test's own.
struct VoiceModem {
    // Members are built in declaration order. The bus comes before the mock and the service's
    // connection, the service and session come before the watcher, and the observer comes before
    // the Reports that connects to it. Reordering them would use an unbuilt member. mock may be
    // nullptr, so tests check it first.
    DBusTestBus bus;
    DBusMock* mock = startModemManager(bus, true, false);
    velk::FakeSession session;
    // An empty DesktopOpener: no desktop handler is offered to the service.
    velk::LinuxCallsAndMessages service{bus.connection(), {}, answerWithinMs};
    velk::CallWatcher watcher{service, session};
    const std::unique_ptr<velk::CallObserver> observer = service.makeCallObserver();
    Reports reports{*observer};
};

// The mock answers one call at a time; `time.sleep` keeps it busy.
QString answerAfter(int ms) {
    // The Python prefix sleeps for ms/1000 seconds; for example, 2'500 gives "time.sleep(2.5)".
    // Because the mock answers one call at a time, every other call to it waits behind the sleep
    // too.
    return QStringLiteral("import time\ntime.sleep(%1)\n").arg(ms / 1000.0);
}

// ModemManager lists its modems only after `ms`.
bool listModemsAfter(DBusMock& mock, int ms) {
    // Replaces GetManagedObjects on the root with a delayed version that returns every object
    // whose path starts with mmRoot plus "/", with its properties. The service's discovery of the
    // modem is therefore held back by `ms`.
    return mock.addMethod(mmRoot, "org.freedesktop.DBus.ObjectManager",
                          {"GetManagedObjects", "", "a{oa{sa{sv}}}",
                           answerAfter(ms) +
                               "ret = {dbus.ObjectPath(k): objects[k].props for k in objects.keys() if "
                               "k.startswith('" +
                               mmRoot + "/')}"});
}

// A window to present the confirmation in, and the URLs the desktop was handed.
struct Desk {
    // Shown at a phone-like size so the confirmation Alert has a visible window to appear in and
    // can be found as one of its children.
    Desk() {
        window.resize(390, 844);
        window.show();
    }

    // Records every URL the service hands to the desktop and answers desktopTakesIt. Tests set
    // that to true and then check that `opened` stays empty, which shows the service never fell
    // back to the desktop even where it could have.
    velk::LinuxCallsAndMessages::DesktopOpener opener() {
        return [this](const QUrl& url) {
            opened.append(url);
            return desktopTakesIt;
        };
    }

    // The Alert child of the window, or null once none is left; a cancelled Alert is deleted
    // later, so tests flush deferred deletes before expecting null.
    velk::Alert* confirmation() const { return window.findChild<velk::Alert*>(); }

    QWidget window;
    QList<QUrl> opened;
    bool desktopTakesIt = false;
};

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name, which reads them with QFETCH.
class TestCallAndSmsModem : public QObject {
    Q_OBJECT

private slots:
    void placedCallIsConfirmedAndFollowed_data();
    void placedCallIsConfirmedAndFollowed();
    void incomingCallIsReportedButIsNotTheCards();
    void callValuesOfAnotherTypeAreMissing();
    void anEndedCallStaysEnded();
    void callsThatAreNotThereOrTooManyAreLeftOut();
    void modemManagerLeavingEndsEveryCall();
    void cancelAtTheConfirmationCreatesNothing();
    void withoutAModemNothingPlacesTheCall();
    void messageIsSentOrFails_data();
    void messageIsSentOrFails();
    void aBusyModemIsWaitedForUpToTheLimit_data();
    void aBusyModemIsWaitedForUpToTheLimit();
    void aCallWaitsForABusyModemUpToTheLimit_data();
    void aCallWaitsForABusyModemUpToTheLimit();
};

// Each row lists the states emitted in order, each one sent with the previous state as its old
// state, whether CallDeleted ends the call instead of state 7, and the sentence the watcher must
// end on.
void TestCallAndSmsModem::placedCallIsConfirmedAndFollowed_data() {
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<bool>("deletedAtEnd");
    QTest::addColumn<QString>("sentence");

    // The clock moves 42'700 ms before the end, and the expected sentence says 42 s, so the whole
    // seconds are read down from 42.7.
    QTest::newRow("connects and ends") << QList<int>{1, 2, 4, 7} << false << "Call ended after 42 s.";
    QTest::newRow("ends without connecting")
        << QList<int>{1, 2, 7} << false << "Call ended without connecting.";
    // The call is never sent state 7; the CallDeleted signal alone must end it, and the time is
    // counted the same way.
    QTest::newRow("deleted while connected") << QList<int>{1, 4} << true << "Call ended after 42 s.";
}

void TestCallAndSmsModem::placedCallIsConfirmedAndFollowed() {
    QFETCH(QList<int>, states);
    QFETCH(bool, deletedAtEnd);
    QFETCH(QString, sentence);

    DBusTestBus bus;
    DBusMock* mock = startModemManager(bus, true, false);
    QVERIFY(mock);
    Desk desk;
    velk::FakeSession session;
    velk::LinuxCallsAndMessages service(bus.connection(), desk.opener(), answerWithinMs);
    velk::CallWatcher watcher(service, session);

    // As the card does on "Call".
    watcher.expectPlacedCall();
    // openURL returns handedOver once the confirmation is shown, before the user chooses; only the
    // click on Call below leads to CreateCall.
    QCOMPARE(QCoro::waitFor(service.openURL(QStringLiteral("tel://+123"), &desk.window)),
             velk::URLHandOver::handedOver);
    velk::Alert* alert = desk.confirmation();
    QVERIFY(alert);
    QCOMPARE(alert->title(), QStringLiteral("Call +123"));
    QVERIFY(alert->button(QStringLiteral("Cancel")));
    alert->button(QStringLiteral("Call"))->click();

    // CreateCall is made on the event loop after the click, so the test waits for it; its a{sv}
    // argument carries the number from the tel URL without the scheme.
    QVERIFY(velk::test::waitUntil([&] { return !mock->methodCalls(modem0, "CreateCall").isEmpty(); }));
    QCOMPARE(properties(mock->methodCalls(modem0, "CreateCall").constFirst().value(0)).value("number"),
             QVariant(QStringLiteral("+123")));
    // Start goes to call0, the object createCallCode made, and exactly once.
    QVERIFY(velk::test::waitUntil([&] { return mock->methodCalls(call0, "Start").size() == 1; }));
    QVERIFY(velk::test::waitUntil([&] { return watcher.state() == QStringLiteral("Dialling…"); }));

    // The first emitted change has old state 0, the state createCallCode gives the new call.
    int previous = 0;
    for (int state : states) {
        // The clock only moves just before the end, so the 42'700 ms fall inside the connected
        // time; in the row that never connects, the sentence carries no duration.
        if (state == 7)
            session.bootMs += 42'700;
        QVERIFY(emitState(*mock, call0, previous, state));
        if (state == 4)
            QVERIFY(velk::test::waitUntil([&] { return watcher.state() == connectedLine; }));
        previous = state;
    }
    // The deletion comes while the call is still connected, so it is the only thing that can end
    // it.
    if (deletedAtEnd) {
        session.bootMs += 42'700;
        QVERIFY(mock->emitSignal(modem0, voiceInterface, "CallDeleted", "o",
                                 {QVariant::fromValue(QDBusObjectPath(call0))}));
    }
    QVERIFY(velk::test::waitUntil([&] { return watcher.finished(); }));
    QCOMPARE(watcher.state(), sentence);
    // The call went through the modem; nothing was handed to the desktop opener.
    QVERIFY(desk.opened.isEmpty());
}

// The observer reports an incoming call like an outgoing one; the card's watcher, which follows
// only the call its card placed, leaves it alone.
void TestCallAndSmsModem::incomingCallIsReportedButIsNotTheCards() {
    DBusTestBus bus;
    DBusMock* mock = startModemManager(bus, true, false);
    QVERIFY(mock);
    velk::FakeSession session;
    velk::LinuxCallsAndMessages service(bus.connection(), {}, answerWithinMs);
    velk::CallWatcher watcher(service, session);
    std::unique_ptr<velk::CallObserver> observer = service.makeCallObserver();
    QList<velk::ObservedCall> reports;
    connect(observer.get(), &velk::CallObserver::callChanged, this,
            [&](const velk::ObservedCall& call) { reports.append(call); });

    // The same steps as ringIn, written out: a ringing incoming call on call0.
    QVERIFY(mock->addObject(call0, callInterface, {{"State", 3}, {"Direction", 1}, {"Number", "+4412345"}}));
    QVERIFY(mock->emitSignal(modem0, voiceInterface, "CallAdded", "o",
                             {QVariant::fromValue(QDBusObjectPath(call0))}));
    QVERIFY(velk::test::waitUntil([&] { return reports.size() == 1; }));
    QCOMPARE(reports.constFirst().id, call0);
    QVERIFY(!reports.constFirst().isOutgoing);
    QVERIFY(!reports.constFirst().hasConnected);
    QVERIFY(!reports.constFirst().hasEnded);
    // A call still ringing changes nothing on the card.
    QCOMPARE(watcher.state(), QStringLiteral("No call yet."));

    // Each state change yields exactly one more report, so the counts of 2 and 3 below show that
    // nothing is reported twice.
    QVERIFY(emitState(*mock, call0, 3, 4));
    QVERIFY(velk::test::waitUntil([&] { return reports.size() == 2; }));
    QVERIFY(reports.last().hasConnected);
    // 7'000 ms pass while connected; the end report must still say it had connected.
    session.bootMs += 7'000;
    QVERIFY(emitState(*mock, call0, 4, 7));
    QVERIFY(velk::test::waitUntil([&] { return reports.size() == 3; }));
    QVERIFY(reports.last().hasEnded);
    QVERIFY(reports.last().hasConnected);

    // Its deletion after the end is no second end (which would read "without connecting"). The
    // next call's report comes after the deletion, from the same sender.
    QVERIFY(mock->emitSignal(modem0, voiceInterface, "CallDeleted", "o",
                             {QVariant::fromValue(QDBusObjectPath(call0))}));
    QVERIFY(mock->addObject(call1, callInterface, {{"State", 3}, {"Direction", 1}, {"Number", "+4412345"}}));
    QVERIFY(mock->emitSignal(modem0, voiceInterface, "CallAdded", "o",
                             {QVariant::fromValue(QDBusObjectPath(call1))}));
    QVERIFY(velk::test::waitUntil([&] { return reports.last().id == call1; }));
    // Four reports: added, connected, ended, then call1. The deletion of the ended call0 added
    // none, and since the signals come from one sender in order, call1's report shows the deletion
    // was already handled.
    QCOMPARE(reports.size(), 4);
    QCOMPARE(watcher.state(), QStringLiteral("No call yet."));
    // The watcher never expected a placed call, so incoming calls leave it unfinished.
    QVERIFY(!watcher.finished());
}

void TestCallAndSmsModem::callValuesOfAnotherTypeAreMissing() {
    VoiceModem modem;
    QVERIFY(modem.mock);
    const QList<velk::ObservedCall>& reports = modem.reports.calls;

    // Its state and direction as text: neither is known, so it reads as a call still ringing.
    QVERIFY(modem.mock->addObject(call0, callInterface, {{"State", "4"}, {"Direction", "2"}}));
    QVERIFY(modem.mock->emitSignal(modem0, voiceInterface, "CallAdded", "o",
                                   {QVariant::fromValue(QDBusObjectPath(call0))}));
    QVERIFY(velk::test::waitUntil([&] { return reports.size() == 1; }));
    QVERIFY(!reports.constFirst().isOutgoing);
    QVERIFY(!reports.constFirst().hasConnected);
    QVERIFY(!reports.constFirst().hasEnded);

    // A change of state given as text is no change; the next one of its type is.
    QVERIFY(modem.mock->emitSignal(call0, callInterface, "StateChanged", "ssu", {"4", "7", 0u}));
    QVERIFY(emitState(*modem.mock, call0, 3, 4));
    QVERIFY(velk::test::waitUntil([&] { return reports.last().hasConnected; }));
    // Two reports: one for the add and one for the typed 3-to-4 change; the text-typed change
    // before it produced none.
    QCOMPARE(reports.size(), 2);
    QVERIFY(!reports.last().hasEnded);
}

void TestCallAndSmsModem::anEndedCallStaysEnded() {
    VoiceModem modem;
    QVERIFY(modem.mock);

    modem.watcher.expectPlacedCall();
    QVERIFY(placeOut(*modem.mock, call0));
    // The report of the added call is awaited before the state changes, so the watcher is
    // following call0 when the changes arrive.
    QVERIFY(velk::test::waitUntil([&] { return modem.reports.calls.size() == 1; }));
    QVERIFY(emitState(*modem.mock, call0, 1, 4));
    QVERIFY(velk::test::waitUntil([&] { return modem.watcher.state() == connectedLine; }));
    // 42'000 ms connected gives "42 s".
    modem.session.bootMs += 42'000;
    QVERIFY(emitState(*modem.mock, call0, 4, 7));
    QVERIFY(velk::test::waitUntil([&] { return modem.watcher.finished(); }));
    QCOMPARE(modem.watcher.state(), QStringLiteral("Call ended after 42 s."));

    // The service calls the ended call active again, and ends it once more.
    QVERIFY(emitState(*modem.mock, call0, 7, 4));
    QVERIFY(emitState(*modem.mock, call0, 4, 7));
    // Time moves after the end, so if the repeated 7-to-4-to-7 had counted, a later duration would
    // include these 6'000 ms.
    modem.session.bootMs += 6'000;
    modem.watcher.expectPlacedCall();
    QVERIFY(placeOut(*modem.mock, call1));
    QVERIFY(velk::test::waitUntil([&] { return modem.reports.calls.last().id == call1; }));
    // Four reports: call0 added, connected and ended, then call1 added; the repeated active and
    // ended states of the ended call0 produced none.
    QCOMPARE(modem.reports.calls.size(), 4);
    QVERIFY(velk::test::waitUntil([&] { return modem.watcher.state() == QStringLiteral("Dialling…"); }));

    // The next call counts from its own connection.
    QVERIFY(emitState(*modem.mock, call1, 1, 4));
    QVERIFY(velk::test::waitUntil([&] { return modem.watcher.state() == connectedLine; }));
    modem.session.bootMs += 1'000;
    QVERIFY(emitState(*modem.mock, call1, 4, 7));
    QVERIFY(velk::test::waitUntil(
        [&] { return modem.watcher.state() == QStringLiteral("Call ended after 1 s."); }));
    // connectedSeconds comes from call1's own connection, 1'000 ms, and callValueText formats it.
    QCOMPARE(velk::callValueText(modem.watcher.connectedSeconds()), QStringLiteral("call connected 1 s"));
}

void TestCallAndSmsModem::callsThatAreNotThereOrTooManyAreLeftOut() {
    DBusTestBus bus;
    DBusMock* mock = startModemManager(bus, true, false);
    QVERIFY(mock);
    // The observer is used on its own here, without the service or a watcher, so followedCalls can
    // be read directly.
    velk::LinuxCallObserver observer(bus.connection(), answerWithinMs);
    Reports reports(observer);

    // Announced, but no such call: never reported, and not followed once that is known.
    QVERIFY(
        mock->emitSignal(modem0, voiceInterface, "CallAdded", "o",
                         {QVariant::fromValue(QDBusObjectPath("/org/freedesktop/ModemManager1/Call/99"))}));
    QVERIFY(ringIn(*mock, call0));
    QVERIFY(velk::test::waitUntil([&] { return !reports.calls.isEmpty(); }));
    QCOMPARE(reports.calls.constFirst().id, call0);
    // Call/99 had no object, so only call0 is followed.
    QCOMPARE(observer.followedCalls(), 1);

    // A thousand calls that ring and never end: only as many as the cap are followed.
    QVERIFY(
        mock->addMethod(modem0, voiceInterface,
                        {"RingMany", "", "",
                         "for i in range(1000):\n"
                         "    path = '/org/freedesktop/ModemManager1/Call/%d' % (100 + i)\n"
                         "    self.AddObject(path, 'org.freedesktop.ModemManager1.Call', "
                         "{'State': dbus.Int32(3), 'Direction': dbus.Int32(1)}, [])\n"
                         "    self.EmitSignal('org.freedesktop.ModemManager1.Modem.Voice', 'CallAdded', 'o', "
                         "[dbus.ObjectPath(path)])\n"}));
    // RingMany runs in the mock, so one blocking call adds the thousand calls and emits their
    // CallAdded signals before its reply.
    QVERIFY(mock->call(modem0, voiceInterface, "RingMany").type() == QDBusMessage::ReplyMessage);
    constexpr int cap = velk::LinuxCallObserver::maxFollowedCalls;
    // One ends, and the place it leaves goes to the next call.
    QVERIFY(mock->emitSignal(modem0, voiceInterface, "CallDeleted", "o",
                             {QVariant::fromValue(QDBusObjectPath(call0))}));
    QVERIFY(ringIn(*mock, call1));
    // The wait bound is raised to 60 s because a thousand announcements have to be handled before
    // call1's.
    QVERIFY(velk::test::waitUntil([&] { return reports.calls.last().id == call1; }, 60'000));
    // cap + 2 adds up as call0's first report, cap - 1 of the thousand that fit beside call0, a
    // report for call0's deletion, and call1's report, which takes the place call0 left.
    QCOMPARE(reports.calls.size(), cap + 2);
    QCOMPARE(observer.followedCalls(), cap);
}

void TestCallAndSmsModem::modemManagerLeavingEndsEveryCall() {
    VoiceModem modem;
    QVERIFY(modem.mock);

    // The card's call, and another that rings in meanwhile.
    modem.watcher.expectPlacedCall();
    QVERIFY(placeOut(*modem.mock, call0));
    QVERIFY(emitState(*modem.mock, call0, 1, 4));
    QVERIFY(velk::test::waitUntil([&] { return modem.watcher.state() == connectedLine; }));
    QVERIFY(ringIn(*modem.mock, call1));
    QVERIFY(velk::test::waitUntil([&] { return modem.reports.calls.last().id == call1; }));
    // Reports made before the stop are skipped by the checks below.
    const qsizetype before = modem.reports.calls.size();
    // 12'000 ms pass while call0 is connected, which connectedSeconds must show after the service
    // leaves.
    modem.session.bootMs += 12'000;

    // Both calls end with the service, once each.
    modem.mock->stop();
    QVERIFY(velk::test::waitUntil([&] { return modem.reports.calls.size() == before + 2; }));
    QSet<QString> ended;
    for (qsizetype report = before; report < modem.reports.calls.size(); ++report) {
        QVERIFY(modem.reports.calls.at(report).hasEnded);
        ended.insert(modem.reports.calls.at(report).id);
    }
    QCOMPARE(ended, (QSet<QString>{call0, call1}));
    QVERIFY(velk::test::waitUntil([&] { return modem.watcher.finished(); }));
    QCOMPARE(modem.watcher.connectedSeconds(), 12);

    // Started again, it may use the same paths for new calls: they are followed.
    DBusMock* again = startModemManager(modem.bus, true, false);
    QVERIFY(again);
    modem.watcher.expectPlacedCall();
    QVERIFY(placeOut(*again, call0));
    QVERIFY(emitState(*again, call0, 1, 4));
    QVERIFY(velk::test::waitUntil([&] { return modem.watcher.state() == connectedLine; }));
    QVERIFY(velk::test::waitUntil([&] { return modem.reports.calls.last().hasConnected; }));
    // Every report after the restart concerns the new call0, and none says it ended.
    for (qsizetype report = before + 2; report < modem.reports.calls.size(); ++report) {
        QCOMPARE(modem.reports.calls.at(report).id, call0);
        QVERIFY(!modem.reports.calls.at(report).hasEnded);
    }
}

void TestCallAndSmsModem::cancelAtTheConfirmationCreatesNothing() {
    DBusTestBus bus;
    DBusMock* mock = startModemManager(bus, true, false);
    QVERIFY(mock);
    Desk desk;
    // The desktop would take the URL, yet after Cancel it must still get nothing.
    desk.desktopTakesIt = true;
    velk::LinuxCallsAndMessages service(bus.connection(), desk.opener(), answerWithinMs);

    QCOMPARE(QCoro::waitFor(service.openURL(QStringLiteral("tel://0612345678"), &desk.window)),
             velk::URLHandOver::handedOver);
    velk::Alert* alert = desk.confirmation();
    QVERIFY(alert);
    QCOMPARE(alert->title(), QStringLiteral("Call 0612345678"));
    alert->button(QStringLiteral("Cancel"))->click();
    // The cancelled Alert is deleted later, so deferred deletes are flushed before checking that
    // it is gone.
    velk::test::flushDeletes();
    QVERIFY(!desk.confirmation());
    QVERIFY(mock->methodCalls(modem0, "CreateCall").isEmpty());
    QVERIFY(desk.opened.isEmpty());
}

void TestCallAndSmsModem::withoutAModemNothingPlacesTheCall() {
    DBusTestBus bus;
    QVERIFY(bus.isValid());
    // Were the bus asked to start ModemManager, this would leave a mark.
    QTemporaryDir marks;
    const QString started = marks.filePath("started");
    // The touch command would create the file if the bus activated the service, so a missing file
    // shows that nothing asked for ModemManager by name.
    QVERIFY(bus.addActivatableService(mmService, {"/usr/bin/touch", started}));
    Desk desk;
    desk.desktopTakesIt = true;
    velk::LinuxCallsAndMessages service(bus.connection(), desk.opener(), answerWithinMs);
    // With no ModemManager on the bus, texting is impossible and a send fails as modemUnreachable.
    QCOMPARE(QCoro::waitFor(service.canSendText()), velk::TextSending::impossible);
    QCOMPARE(QCoro::waitFor(service.sendText(QStringLiteral("+123"), QStringLiteral("VELK test message"))),
             velk::TextSendResult::modemUnreachable);

    // Nothing is asked, and nothing else (a desktop handler, a paired phone) stands in.
    QCOMPARE(QCoro::waitFor(service.openURL(QStringLiteral("tel://+123"), &desk.window)),
             velk::URLHandOver::nothingTakesIt);
    QVERIFY(!desk.confirmation());
    QVERIFY(desk.opened.isEmpty());
    QVERIFY(!QFileInfo::exists(started));

    // A modem without voice or messaging is no modem for either.
    DBusMock* mock = startModemManager(bus, false, false);
    QVERIFY(mock);
    QCOMPARE(QCoro::waitFor(service.canSendText()), velk::TextSending::impossible);
    QCOMPARE(QCoro::waitFor(service.openURL(QStringLiteral("tel://1234"), &desk.window)),
             velk::URLHandOver::nothingTakesIt);
    QVERIFY(!desk.confirmation());
    QVERIFY(desk.opened.isEmpty());
}

void TestCallAndSmsModem::messageIsSentOrFails_data() {
    QTest::addColumn<QString>("sendCode");
    QTest::addColumn<velk::TextSendResult>("sent");

    // An empty Send body replies, so the message is sent; the sendFails body makes Send reply with
    // an error.
    QTest::newRow("sent") << "''" << velk::TextSendResult::sent;
    QTest::newRow("send fails") << sendFails << velk::TextSendResult::failed;
}

void TestCallAndSmsModem::messageIsSentOrFails() {
    QFETCH(QString, sendCode);
    QFETCH(velk::TextSendResult, sent);

    DBusTestBus bus;
    DBusMock* mock = startModemManager(bus, false, true, sendCode);
    QVERIFY(mock);
    // The send result comes from Send's reply, so Create and Send are each called once in both
    // rows.
    velk::LinuxCallsAndMessages service(bus.connection(), {}, answerWithinMs, answerWithinMs);
    QCOMPARE(QCoro::waitFor(service.canSendText()), velk::TextSending::possible);

    QCOMPARE(QCoro::waitFor(service.sendText(QStringLiteral("+123456"), QStringLiteral("VELK test message"))),
             sent);
    const QList<QVariantList> created = mock->methodCalls(modem0, "Create");
    QCOMPARE(created.size(), 1);
    const QVariantMap message = properties(created.constFirst().value(0));
    QCOMPARE(message.value("number"), QVariant(QStringLiteral("+123456")));
    QCOMPARE(message.value("text"), QVariant(QStringLiteral("VELK test message")));
    QCOMPARE(mock->methodCalls(sms0, "Send").size(), 1);
}

void TestCallAndSmsModem::aBusyModemIsWaitedForUpToTheLimit_data() {
    QTest::addColumn<int>("listAfterMs");
    QTest::addColumn<int>("createAfterMs");
    QTest::addColumn<velk::TextSendResult>("outcome");

    // Each row places either the modem listing or the message creation 1'000 ms to one side of the
    // service's default reply limit.
    const int limit = velk::LinuxCallsAndMessages::defaultReplyTimeoutMs;
    QTest::newRow("modems listed just inside the limit") << limit - 1'000 << 0 << velk::TextSendResult::sent;
    QTest::newRow("modems listed just outside the limit")
        << limit + 1'000 << 0 << velk::TextSendResult::modemUnreachable;
    QTest::newRow("message created just inside the limit")
        << 0 << limit - 1'000 << velk::TextSendResult::sent;
    QTest::newRow("message created just outside the limit")
        << 0 << limit + 1'000 << velk::TextSendResult::modemUnreachable;
}

void TestCallAndSmsModem::aBusyModemIsWaitedForUpToTheLimit() {
    QFETCH(int, listAfterMs);
    QFETCH(int, createAfterMs);
    QFETCH(velk::TextSendResult, outcome);

    DBusTestBus bus;
    DBusMock* mock = startModemManager(bus, false, true);
    QVERIFY(mock);
    // A delay of 0 leaves the mock's own methods in place, so only one step of each row is slow.
    if (listAfterMs > 0)
        QVERIFY(listModemsAfter(*mock, listAfterMs));
    if (createAfterMs > 0)
        QVERIFY(
            mock->addMethod(modem0, messagingInterface,
                            {"Create", "a{sv}", "o", answerAfter(createAfterMs) + createMessageCode("''")}));
    // Built with its defaults, so defaultReplyTimeoutMs applies rather than answerWithinMs.
    velk::LinuxCallsAndMessages service(bus.connection());

    QCOMPARE(QCoro::waitFor(service.sendText(QStringLiteral("+123456"), QStringLiteral("VELK test message"))),
             outcome);
    // Given up on, a message is never sent, even once the modem has made it.
    const bool listed = listAfterMs < velk::LinuxCallsAndMessages::defaultReplyTimeoutMs;
    QCOMPARE(mock->methodCalls(modem0, "Create").size(), listed ? 1 : 0);
    if (listed)
        QCOMPARE(mock->methodCalls(sms0, "Send").size(), outcome == velk::TextSendResult::sent ? 1 : 0);
}

void TestCallAndSmsModem::aCallWaitsForABusyModemUpToTheLimit_data() {
    QTest::addColumn<int>("listAfterMs");
    QTest::addColumn<velk::URLHandOver>("handOver");

    // Calls are held to the same default reply limit, 1'000 ms either side.
    const int limit = velk::LinuxCallsAndMessages::defaultReplyTimeoutMs;
    QTest::newRow("modems listed just inside the limit") << limit - 1'000 << velk::URLHandOver::handedOver;
    QTest::newRow("modems listed just outside the limit")
        << limit + 1'000 << velk::URLHandOver::serviceUnreachable;
}

void TestCallAndSmsModem::aCallWaitsForABusyModemUpToTheLimit() {
    QFETCH(int, listAfterMs);
    QFETCH(velk::URLHandOver, handOver);

    DBusTestBus bus;
    DBusMock* mock = startModemManager(bus, true, false);
    QVERIFY(mock);
    QVERIFY(listModemsAfter(*mock, listAfterMs));
    Desk desk;
    desk.desktopTakesIt = true;
    // The default reply limit applies here too, and a desktop that would take the URL is offered.
    velk::LinuxCallsAndMessages service(bus.connection(), desk.opener());

    // A listing that comes too late gives serviceUnreachable, not nothingTakesIt; a listing in
    // time shows the confirmation and reports handedOver.
    QCOMPARE(QCoro::waitFor(service.openURL(QStringLiteral("tel://+123"), &desk.window)), handOver);
    // Only a modem that answered is asked to call; nothing else stands in for one that did not.
    QCOMPARE(bool(desk.confirmation()), handOver == velk::URLHandOver::handedOver);
    // In neither row is the URL handed to the desktop opener.
    QVERIFY(desk.opened.isEmpty());
}

VELK_TEST_MAIN(TestCallAndSmsModem)
#include "TestCallAndSmsModem.moc"
