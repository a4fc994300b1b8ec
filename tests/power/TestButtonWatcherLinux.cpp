/*
 * Runs ButtonWatcher on LinuxSession against services started for the test: a private D-Bus bus
 * carrying a mocked logind, and a private PulseAudio server driven with pactl. LinuxSession takes
 * a bus connection and a session id, follows that logind session's Lock, Unlock and LockedHint for
 * the lock state, and follows the PulseAudio sink for the volume. These updates arrive
 * asynchronously, so each step polls with waitUntil instead of checking at once. The tests cover
 * both lock paths and their mix, a missing logind, volume moves, the first reading, and an
 * unreachable sound server.
 */
#include "platform/linux/audio/LinuxSession.h"
#include "platform/linux/audio/PulseConnection.h"
#include "power/ButtonWatcher.h"
#include "results/ResultStore.h"
#include "support/DBusTestBus.h"
#include "support/PulseAudioTestServer.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

using velk::test::DBusMock;
using velk::test::DBusTestBus;
using velk::test::PulseAudioTestServer;

namespace {

// The logind bus name, object path and session interface; the session path ends in c7, the id
// AddSession creates below.
const QString login = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");

// logind with the operator's session c7.
DBusMock* startLogind(DBusTestBus& bus) {
    // Returns null on any failure so that callers can QVERIFY the pointer.
    DBusMock* mock = bus.startTemplate(QStringLiteral("logind"), login, loginPath);
    if (!mock)
        return nullptr;
    // AddSession on the mock's control interface creates session c7 on seat0 for uid 1000, user
    // operator.
    const QDBusMessage added =
        mock->call(loginPath, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddSession"),
                   {QStringLiteral("c7"), QStringLiteral("seat0"), QVariant::fromValue(uint(1000)),
                    QStringLiteral("operator"), true});
    return added.type() == QDBusMessage::ReplyMessage ? mock : nullptr;
}

bool callSession(DBusMock& mock, const QString& method, const QVariantList& arguments = {}) {
    // Success means a method reply; an error reply or no answer gives false.
    return mock.call(sessionPath, sessionInterface, method, arguments).type() == QDBusMessage::ReplyMessage;
}

// The sink's volume set on the server, and seen by the watcher.
bool setSinkVolume(PulseAudioTestServer& pulse, velk::ButtonWatcher& watcher, int percent) {
    // pactl sets the test sink; the function then waits until the watcher's volume, rounded to a
    // whole percent, equals the target, so the caller's next step starts only after the change has
    // arrived.
    return pulse.pactl({QStringLiteral("set-sink-volume"),
                        QString::fromLatin1(PulseAudioTestServer::sinkName),
                        QString::number(percent) + u'%'}) &&
           velk::test::waitUntil([&] { return qRound(watcher.volume() * 100) == percent; });
}

} // namespace

class TestButtonWatcherLinux : public QObject {
    Q_OBJECT

private slots:
    void lockAndUnlockOverTheBus();
    void lockedHintAlone_data();
    void lockedHintAlone();
    void noLogindCountsAsUnlocked();
    void volumeChangeFromPulseAudio();
    void firstVolumeReadingIsNoPress();
    void noPulseAudioLeavesTheVolumeAwaited();
};

void TestButtonWatcherLinux::lockAndUnlockOverTheBus() {
    DBusTestBus bus;
    QVERIFY(bus.isValid());
    DBusMock* mock = startLogind(bus);
    QVERIFY(mock);

    velk::TestEnvironment t;
    velk::LinuxSession session(bus.connection(), QStringLiteral("c7"));
    // The session reads logind asynchronously, so the test waits for a lock state before checking
    // presence and availability.
    QVERIFY(velk::test::waitUntil([&] { return session.hasLockState(); }));
    QCOMPARE(session.lockPresence(), velk::SensorPresence::present);
    QVERIFY(session.isProtectedDataAvailable());
    velk::ButtonWatcher watcher(session);
    watcher.start(t.store);

    // The spy counts lock signals across the three lock paths below: Lock, the hint alone, and
    // Lock with the hint.
    QSignalSpy locked(&session, &velk::Session::protectedDataWillBecomeUnavailable);
    QCOMPARE(mock->call(sessionPath, sessionInterface, QStringLiteral("Lock")).type(),
             QDBusMessage::ReplyMessage);
    // The Lock call takes effect over the bus, so the spy is polled; the watcher takes it as a
    // power press and marks id 30.
    QVERIFY(velk::test::waitUntil([&] { return locked.count() == 1; }));
    QVERIFY(!session.isProtectedDataAvailable());
    QVERIFY(watcher.powerSeen());
    QVERIFY(t.store.ran().contains(30));

    QCOMPARE(mock->call(sessionPath, sessionInterface, QStringLiteral("Unlock")).type(),
             QDBusMessage::ReplyMessage);
    QVERIFY(velk::test::waitUntil([&] { return session.isProtectedDataAvailable(); }));

    // A lock shown only through the hint (a locker that does not send Lock) is a lock too.
    QCOMPARE(mock->call(sessionPath, sessionInterface, QStringLiteral("SetLockedHint"), {true}).type(),
             QDBusMessage::ReplyMessage);
    QVERIFY(velk::test::waitUntil([&] { return !session.isProtectedDataAvailable(); }));
    // The hint alone raises a second lock signal.
    QCOMPARE(locked.count(), 2);
    QCOMPARE(mock->call(sessionPath, sessionInterface, QStringLiteral("SetLockedHint"), {false}).type(),
             QDBusMessage::ReplyMessage);
    QVERIFY(velk::test::waitUntil([&] { return session.isProtectedDataAvailable(); }));

    // A locker that sends Lock and then sets the hint locks once.
    QVERIFY(callSession(*mock, QStringLiteral("Lock")));
    QVERIFY(callSession(*mock, QStringLiteral("SetLockedHint"), {true}));
    QVERIFY(callSession(*mock, QStringLiteral("Unlock")));
    QVERIFY(callSession(*mock, QStringLiteral("SetLockedHint"), {false}));
    // Lock followed by the hint raises only one more signal, three in all.
    QVERIFY(velk::test::waitUntil([&] { return locked.count() == 3 && session.isProtectedDataAvailable(); }));
    // This wait is expected to run out after 200 ms, because no fourth signal may arrive.
    QVERIFY(!velk::test::waitUntil([&] { return locked.count() > 3; }, 200));
}

void TestButtonWatcherLinux::lockedHintAlone_data() {
    QTest::addColumn<QVariant>("hint");
    QTest::addColumn<bool>("lock");
    // The hint is set as a plain property, with no Lock call.
    QTest::newRow("set to true") << QVariant(true) << true;
    QTest::newRow("of another type") << QVariant(QStringLiteral("yes")) << false;
}

void TestButtonWatcherLinux::lockedHintAlone() {
    QFETCH(QVariant, hint);
    QFETCH(bool, lock);
    DBusTestBus bus;
    QVERIFY(bus.isValid());
    DBusMock* mock = startLogind(bus);
    QVERIFY(mock);
    velk::TestEnvironment t;
    velk::LinuxSession session(bus.connection(), QStringLiteral("c7"));
    QVERIFY(velk::test::waitUntil([&] { return session.hasLockState(); }));
    velk::ButtonWatcher watcher(session);
    watcher.start(t.store);
    // The wait below allows 10 s when a lock is expected and only 500 ms when none should come, so
    // the negative row stays short.
    QVERIFY(mock->setProperty(sessionPath, sessionInterface, QStringLiteral("LockedHint"), hint));
    // "yes" is no boolean: it is no lock.
    QCOMPARE(velk::test::waitUntil([&] { return watcher.powerSeen(); }, lock ? 10'000 : 500), lock);
    QCOMPARE(session.isProtectedDataAvailable(), !lock);
    QCOMPARE(t.store.ran().contains(30), lock);
}

void TestButtonWatcherLinux::noLogindCountsAsUnlocked() {
    DBusTestBus bus;
    QVERIFY(bus.isValid());
    // No mock is started here, so the logind name has no owner.
    velk::LinuxSession session(bus.connection(), QStringLiteral("c7"));
    // The lookup fails at once: nobody owns the name.
    QVERIFY(velk::test::waitUntil([&] { return session.lockPresence() == velk::SensorPresence::absent; }));
    // With no lock state the session counts as unlocked, and the boot clock still gives a positive
    // time without logind.
    QVERIFY(!session.hasLockState());
    QVERIFY(session.isProtectedDataAvailable());
    QVERIFY(session.bootTimeMs() > 0);

    // Without any bus it is the same, at once.
    const velk::LinuxSession unconnected(QDBusConnection(QString()), QStringLiteral("c7"));
    QCOMPARE(unconnected.lockPresence(), velk::SensorPresence::absent);
}

void TestButtonWatcherLinux::volumeChangeFromPulseAudio() {
    PulseAudioTestServer pulse;
    QVERIFY(pulse.isValid());
    // The sink is at 50% before the session exists, so the session's first reading is 50 and not a
    // move.
    QVERIFY(pulse.pactl({QStringLiteral("set-sink-volume"),
                         QString::fromLatin1(PulseAudioTestServer::sinkName), QStringLiteral("50%")}));

    velk::TestEnvironment t;
    // A default QDBusConnection built from an empty name gives no logind; only PulseAudio is used.
    velk::LinuxSession session(QDBusConnection(QString()), QStringLiteral("c7"));
    QVERIFY(velk::test::waitUntil([&] { return session.hasVolume(); }));
    // The volume is a fraction of 1: 0.5 times 100 rounds to 50.
    QCOMPARE(qRound(session.outputVolume() * 100), 50);

    velk::ButtonWatcher watcher(session);
    watcher.start(t.store);
    QVERIFY(pulse.pactl({QStringLiteral("set-sink-volume"),
                         QString::fromLatin1(PulseAudioTestServer::sinkName), QStringLiteral("70%")}));
    // 70% is above the 50% baseline, so up is set; 20% then sets down, and both together mark id
    // 31.
    QVERIFY(velk::test::waitUntil([&] { return watcher.volUp(); }));
    QCOMPARE(qRound(watcher.volume() * 100), 70);
    QVERIFY(pulse.pactl({QStringLiteral("set-sink-volume"),
                         QString::fromLatin1(PulseAudioTestServer::sinkName), QStringLiteral("20%")}));
    QVERIFY(velk::test::waitUntil([&] { return watcher.volDown(); }));
    QVERIFY(t.store.ran().contains(31));
}

void TestButtonWatcherLinux::firstVolumeReadingIsNoPress() {
    PulseAudioTestServer pulse;
    QVERIFY(pulse.isValid());
    QVERIFY(pulse.pactl({QStringLiteral("set-sink-volume"),
                         QString::fromLatin1(PulseAudioTestServer::sinkName), QStringLiteral("50%")}));
    velk::TestEnvironment t;
    velk::LinuxSession session(QDBusConnection(QString()), QStringLiteral("c7"));
    velk::ButtonWatcher watcher(session);
    watcher.start(t.store); // before PulseAudio's first reading reaches the session
    // Right after construction no reading has reached the session yet.
    QVERIFY(!session.hasVolume());
    QVERIFY(velk::test::waitUntil([&] { return session.hasVolume(); }));
    // The first reading, 50%, becomes the baseline.
    QCOMPARE(qRound(watcher.volume() * 100), 50);

    // Two downward steps, 40 and then 30, each awaited, set only the down flag.
    QVERIFY(setSinkVolume(pulse, watcher, 40));
    QVERIFY(setSinkVolume(pulse, watcher, 30));
    QVERIFY(watcher.volDown());
    QVERIFY(!watcher.volUp());
    QVERIFY(!t.store.ran().contains(31));
}

// No sound server to reach says nothing of the volume: it stays awaited, never absent.
void TestButtonWatcherLinux::noPulseAudioLeavesTheVolumeAwaited() {
    // The temporary directory gives a socket path that no server listens on.
    QTemporaryDir nowhere;
    // The old PULSE_SERVER is kept, null when unset, so it can be restored exactly afterwards.
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + nowhere.filePath(QStringLiteral("no-server")).toUtf8());
    // The connection is built after the variable is set and handed to the session, so the spy can
    // watch its state.
    auto pulse = std::make_shared<velk::PulseConnection>();
    QSignalSpy states(pulse.get(), &velk::PulseConnection::stateChanged);
    velk::LinuxSession session(QDBusConnection(QString()), QStringLiteral("c7"), pulse);
    // The result is held until the environment is restored, because a failing QVERIFY returns
    // early and would leave the variable pointing at nowhere for the tests that follow.
    const bool failed = velk::test::waitUntil([&] { return states.count() >= 1; });
    if (previous.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previous);
    QVERIFY(failed);
    QCOMPARE(session.outputVolumePresence(), velk::SensorPresence::unknown);
    QVERIFY(!session.hasVolume());
}

VELK_TEST_MAIN(TestButtonWatcherLinux)
#include "TestButtonWatcherLinux.moc"
