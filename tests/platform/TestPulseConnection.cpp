/*
 * Tests PulseConnection and the sessions built on it against a PulseAudioTestServer. The server is
 * started once in initTestCase and shared by every test. Each test makes its own connection, polls
 * with waitUntil until the connection's state catches up, changes the server through pactl and
 * polls again for the result. Tests that stop, pause or load modules on the server undo it, with a
 * scope guard or before their checks, so later tests find the server as it started.
 */
#include "platform/linux/audio/LinuxAudioSession.h"
#include "platform/linux/audio/LinuxSession.h"
#include "platform/linux/audio/PulseConnection.h"
#include "support/PulseAudioTestServer.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <algorithm>
#include <memory>

using velk::test::PulseAudioTestServer;
using velk::test::waitUntil;

// The app's one connection to the sound server: what it follows, what is read from it while the
// server does not answer, and the server going away and coming back.
class TestPulseConnection : public QObject {
    Q_OBJECT

    std::unique_ptr<PulseAudioTestServer> m_server;

    // percent is a pactl volume such as "50%"; the result is true when pactl returns a value.
    bool setVolume(const char* percent) {
        return bool(m_server->pactl({QStringLiteral("set-sink-volume"),
                                     QString::fromLatin1(PulseAudioTestServer::sinkName),
                                     QString::fromLatin1(percent)}));
    }

private slots:
    // Every later test uses m_server, so this must run first and must succeed.
    void initTestCase() {
        m_server = std::make_unique<PulseAudioTestServer>();
        QVERIFY(m_server->isValid());
    }

    void followsTheServersOutputsAndDefaults() {
        velk::PulseConnection pulse;
        // Connecting is asynchronous, so the state is polled rather than read at once.
        QVERIFY(waitUntil([&] { return pulse.state().connected; }));
        QCOMPARE(pulse.state().defaultSink, QString::fromLatin1(PulseAudioTestServer::sinkName));
        QCOMPARE(pulse.state().defaultSource, QString::fromLatin1(PulseAudioTestServer::sourceName));
        const velk::PulseSource* loopback =
            pulse.state().source(QString::fromLatin1(PulseAudioTestServer::sourceName));
        QVERIFY(loopback);
        // The loopback source is a real input; the sink's ".monitor" source is expected to be
        // flagged as a monitor.
        QVERIFY(!loopback->monitor);
        QCOMPARE(loopback->format.sampleRate, 48'000.0);
        const QString monitor =
            QString::fromLatin1(PulseAudioTestServer::sinkName) + QStringLiteral(".monitor");
        QVERIFY(pulse.state().source(monitor) && pulse.state().source(monitor)->monitor);

        const std::optional<QByteArray> module =
            m_server->pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                             QStringLiteral("sink_name=velk_usb"),
                             QStringLiteral("sink_properties='device.description=Dock device.bus=usb'")});
        QVERIFY(module);
        QVERIFY(waitUntil([&] { return pulse.state().sink(QStringLiteral("velk_usb")); }));
        QCOMPARE(pulse.state().sink(QStringLiteral("velk_usb"))->description, QStringLiteral("Dock"));
        // The description property becomes the sink's description, and bus=usb is reported as the
        // type "USB".
        QCOMPARE(pulse.state().sink(QStringLiteral("velk_usb"))->type, QStringLiteral("USB"));
        QVERIFY(m_server->pactl({QStringLiteral("set-default-sink"), QStringLiteral("velk_usb")}));
        QVERIFY(waitUntil([&] { return pulse.state().defaultSink == QStringLiteral("velk_usb"); }));
        QVERIFY(m_server->pactl({QStringLiteral("unload-module"), QString::fromLatin1(module->trimmed())}));
        QVERIFY(waitUntil([&] { return !pulse.state().sink(QStringLiteral("velk_usb")); }));
        // After the chosen default is unloaded, the default is expected to fall back to the test
        // server's own sink.
        QVERIFY(waitUntil([&] {
            return pulse.state().defaultSink == QString::fromLatin1(PulseAudioTestServer::sinkName);
        }));
    }

    void routeIsReadWithoutAskingTheServer() {
        auto pulse = std::make_shared<velk::PulseConnection>();
        velk::LinuxAudioSession session(pulse);
        QVERIFY(waitUntil([&] { return pulse->state().connected; }));
        // A server that does not answer leaves the route as last read, at once.
        m_server->pause();
        const QList<velk::AudioOutput> outputs = session.currentOutputs();
        const std::optional<QList<velk::AudioInput>> inputs = session.availableInputs();
        // Resuming before the comparisons means a failing QCOMPARE, which returns from the test,
        // cannot leave the server paused for later tests.
        m_server->resume();
        QCOMPARE(outputs.size(), 1);
        QCOMPARE(outputs.value(0).name, m_server->sinkDescription());
        QVERIFY(inputs);
        QCOMPARE(inputs->size(), 1); // the loopback; the sink's monitor is no microphone
        QCOMPARE(inputs->value(0).id, QString::fromLatin1(PulseAudioTestServer::sourceName));
    }

    // A server that answered once and then went away is awaited, however many attempts to reach
    // it fail meanwhile.
    void serverAwayIsAwaitedNotAbsent() {
        auto pulse = std::make_shared<velk::PulseConnection>();
        velk::LinuxSession session(QDBusConnection(QString()), QStringLiteral("c7"), pulse);
        QVERIFY(waitUntil([&] { return session.hasVolume(); }));

        // The spy is attached before the stop, so the loss itself is the first state change it
        // counts.
        QSignalSpy states(pulse.get(), &velk::PulseConnection::stateChanged);
        m_server->stop();
        // The guard restarts the server even when a check below returns early.
        const auto back = qScopeGuard([&] { QVERIFY(m_server->restart()); });
        // The loss, then at least one failed attempt to connect again.
        QVERIFY(waitUntil([&] { return states.count() >= 2 && !pulse->state().connected; }));
        // While the server is away, volume presence must stay unknown, not absent.
        QCOMPARE(session.outputVolumePresence(), velk::SensorPresence::unknown);
    }

    // One that never answered is not known either: no missing volume.
    void serverNeverReachedIsAwaitedNotAbsent() {
        // The server is stopped before the connection exists, so this connection never reaches it.
        m_server->stop();
        const auto back = qScopeGuard([&] { QVERIFY(m_server->restart()); });
        auto pulse = std::make_shared<velk::PulseConnection>();
        QSignalSpy states(pulse.get(), &velk::PulseConnection::stateChanged);
        velk::LinuxSession session(QDBusConnection(QString()), QStringLiteral("c7"), pulse);
        velk::LinuxAudioSession audio(pulse);
        // Two state changes mean at least one failed attempt to connect has been reported.
        QVERIFY(waitUntil([&] { return states.count() >= 2; }));
        QCOMPARE(session.outputVolumePresence(), velk::SensorPresence::unknown);
        QVERIFY(!audio.devicesKnown());
    }

    // The earpiece is an output the server types as a handset; the loudspeaker never stands in.
    void earpieceIsAnOutputTypedAsAHandset() {
        auto pulse = std::make_shared<velk::PulseConnection>();
        velk::LinuxAudioSession session(pulse);
        QVERIFY(waitUntil([&] { return pulse->state().connected; }));
        // Counts the outputs isEarpiece accepts, freshly on each call, so waitUntil can poll it.
        const auto earpieces = [&] {
            const QList<velk::AudioOutput> outputs = session.availableOutputs();
            return std::count_if(outputs.begin(), outputs.end(), velk::isEarpiece);
        };
        QCOMPARE(earpieces(), 0);
        // With no earpiece present, play-and-record routes to the ordinary sink.
        session.setCategory(velk::AudioCategory::playAndRecord, false);
        QCOMPARE(session.currentOutputs().value(0).name, m_server->sinkDescription());

        const std::optional<QByteArray> module = m_server->pactl(
            {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
             QStringLiteral("sink_name=velk_earpiece"),
             QStringLiteral("sink_properties='device.description=Handset device.form_factor=handset'")});
        QVERIFY(module);
        // Unloads the handset sink however the test ends, so later tests see only the test
        // server's sink.
        const auto unload = qScopeGuard([&] {
            m_server->pactl({QStringLiteral("unload-module"), QString::fromLatin1(module->trimmed())});
        });
        QVERIFY(waitUntil([&] { return earpieces() == 1; }));
        QCOMPARE(session.currentOutputs().value(0).name, QStringLiteral("Handset"));
        // device.form_factor=handset is reported as the type "Receiver", and play-and-record then
        // prefers it.
        QCOMPARE(session.currentOutputs().value(0).type, QStringLiteral("Receiver"));
        // The loudspeaker override and the playback category keep to their own outputs.
        session.overrideOutputPort(velk::AudioPortOverride::speaker);
        QCOMPARE(session.currentOutputs().value(0).name, m_server->sinkDescription());
        session.setCategory(velk::AudioCategory::playback, false);
        QCOMPARE(session.currentOutputs().value(0).name, m_server->sinkDescription());
    }

    void volumeWatcherFollowsTheServerAfterItRestarts() {
        // Set before the connection exists, so 50 is the first volume the session reads.
        QVERIFY(setVolume("50%"));
        auto pulse = std::make_shared<velk::PulseConnection>();
        velk::LinuxSession session(QDBusConnection(QString()), QStringLiteral("c7"), pulse);
        QVERIFY(waitUntil([&] { return session.hasVolume(); }));
        QCOMPARE(qRound(session.outputVolume() * 100), 50);
        QSignalSpy changes(&session, &velk::Session::outputVolumeChanged);

        // The server comes back with its sink at full volume: a new start, not a press.
        QVERIFY(m_server->restart());
        QVERIFY(
            waitUntil([&] { return session.hasVolume() && qRound(session.outputVolume() * 100) == 100; }));
        // The jump to 100 after the restart is a new start, so no change signal is expected for
        // it.
        QCOMPARE(changes.count(), 0);

        QVERIFY(setVolume("30%"));
        QVERIFY(waitUntil([&] { return changes.count() == 1; }));
        // The one signal carries the new volume as its first argument: qRound(0.3 * 100) gives 30.
        QCOMPARE(qRound(changes.first().first().toFloat() * 100), 30);
    }
};

VELK_TEST_MAIN(TestPulseConnection)
#include "TestPulseConnection.moc"
