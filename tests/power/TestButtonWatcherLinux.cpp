#include "platform/linux/LinuxSession.h"
#include "power/ButtonWatcher.h"
#include "results/ResultStore.h"
#include "support/DBusTestBus.h"
#include "support/PulseAudioTestServer.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QObject>
#include <QSignalSpy>

using velk::test::DBusMock;
using velk::test::DBusTestBus;
using velk::test::PulseAudioTestServer;

namespace {

const QString login = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");

} // namespace

class TestButtonWatcherLinux : public QObject {
    Q_OBJECT

private slots:
    void lockAndUnlockOverTheBus();
    void noLogindCountsAsUnlocked();
    void volumeChangeFromPulseAudio();
};

void TestButtonWatcherLinux::lockAndUnlockOverTheBus() {
    DBusTestBus bus;
    QVERIFY(bus.isValid());
    DBusMock* mock = bus.startTemplate(QStringLiteral("logind"), login, loginPath);
    QVERIFY(mock);
    const QDBusMessage added =
        mock->call(loginPath, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddSession"),
                   {QStringLiteral("c7"), QStringLiteral("seat0"), QVariant::fromValue(uint(1000)),
                    QStringLiteral("operator"), true});
    QCOMPARE(added.type(), QDBusMessage::ReplyMessage);

    velk::TestEnvironment t;
    velk::LinuxSession session(bus.connection(), QStringLiteral("c7"));
    QVERIFY(velk::test::waitUntil([&] { return session.hasLockState(); }));
    QVERIFY(session.isProtectedDataAvailable());
    velk::ButtonWatcher watcher(session);
    watcher.start(t.store);

    QSignalSpy locked(&session, &velk::Session::protectedDataWillBecomeUnavailable);
    QCOMPARE(mock->call(sessionPath, sessionInterface, QStringLiteral("Lock")).type(),
             QDBusMessage::ReplyMessage);
    QVERIFY(velk::test::waitUntil([&] { return locked.count() == 1; }));
    QVERIFY(!session.isProtectedDataAvailable());
    QVERIFY(watcher.powerSeen());
    QVERIFY(t.store.ran().contains(30));

    QCOMPARE(mock->call(sessionPath, sessionInterface, QStringLiteral("Unlock")).type(),
             QDBusMessage::ReplyMessage);
    QVERIFY(velk::test::waitUntil([&] { return session.isProtectedDataAvailable(); }));

    // A lock shown only through the hint (a locker that does not send Lock) still reads as locked.
    QCOMPARE(mock->call(sessionPath, sessionInterface, QStringLiteral("SetLockedHint"), {true}).type(),
             QDBusMessage::ReplyMessage);
    QVERIFY(velk::test::waitUntil([&] { return !session.isProtectedDataAvailable(); }));
    QCOMPARE(mock->call(sessionPath, sessionInterface, QStringLiteral("SetLockedHint"), {false}).type(),
             QDBusMessage::ReplyMessage);
    QVERIFY(velk::test::waitUntil([&] { return session.isProtectedDataAvailable(); }));
}

void TestButtonWatcherLinux::noLogindCountsAsUnlocked() {
    DBusTestBus bus;
    QVERIFY(bus.isValid());
    velk::LinuxSession session(bus.connection(), QStringLiteral("c7"));
    // The lookup fails at once: nobody owns the name.
    QVERIFY(!velk::test::waitUntil([&] { return session.hasLockState(); }, 500));
    QVERIFY(session.isProtectedDataAvailable());
    QVERIFY(session.bootTimeMs() > 0);
}

void TestButtonWatcherLinux::volumeChangeFromPulseAudio() {
    PulseAudioTestServer pulse;
    QVERIFY(pulse.isValid());
    QVERIFY(pulse.pactl({QStringLiteral("set-sink-volume"),
                         QString::fromLatin1(PulseAudioTestServer::sinkName), QStringLiteral("50%")}));

    velk::TestEnvironment t;
    velk::LinuxSession session(QDBusConnection(QString()), QStringLiteral("c7"));
    QVERIFY(velk::test::waitUntil([&] { return session.hasVolume(); }));
    QCOMPARE(qRound(session.outputVolume() * 100), 50);

    velk::ButtonWatcher watcher(session);
    watcher.start(t.store);
    QVERIFY(pulse.pactl({QStringLiteral("set-sink-volume"),
                         QString::fromLatin1(PulseAudioTestServer::sinkName), QStringLiteral("70%")}));
    QVERIFY(velk::test::waitUntil([&] { return watcher.volUp(); }));
    QCOMPARE(qRound(watcher.volume() * 100), 70);
    QVERIFY(pulse.pactl({QStringLiteral("set-sink-volume"),
                         QString::fromLatin1(PulseAudioTestServer::sinkName), QStringLiteral("20%")}));
    QVERIFY(velk::test::waitUntil([&] { return watcher.volDown(); }));
    QVERIFY(t.store.ran().contains(31));
}

VELK_TEST_MAIN(TestButtonWatcherLinux)
#include "TestButtonWatcherLinux.moc"
