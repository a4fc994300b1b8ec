#include "audio/MicCard.h"
#include "audio/MicRun.h"
#include "audio/SoundMeter.h"
#include "audio/SpeakerCard.h"
#include "audio/SpeakerRun.h"
#include "components/TestCard.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/linux/audio/LinuxAudioSession.h"
#include "platform/linux/audio/PulseConnection.h"
#include "platform/linux/system/LinuxClock.h"
#include "results/ResultStore.h"
#include "support/PulseAudioTestServer.h"
#include "support/SwapIn.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QObject>
#include <algorithm>
#include <memory>
#include <optional>

using velk::SpeakerKind;
using velk::TestStatus;
using velk::test::PulseAudioTestServer;
using velk::test::waitUntil;

Q_DECLARE_METATYPE(velk::SpeakerKind)

namespace {

const QString serverStopped = QStringLiteral("The sound server stopped.");
const QString notAnswering = QStringLiteral("The sound server is not answering.");
const QString noInput = QStringLiteral("No microphone input available.");
const QString extraSource = QStringLiteral("velk_mic");

// A run lasts at most 5.2 s of real time (the balance).
constexpr int runWithinMs = 20'000;

} // namespace

// The sound server stopping while a speaker or microphone card measures: the card says so in
// orange, as for a meter that cannot start, and a verdict records that, not a fault of the part.
class TestAudioServerLoss : public QObject {
    Q_OBJECT

    std::unique_ptr<PulseAudioTestServer> m_server;
    std::shared_ptr<velk::PulseConnection> m_pulse;

    // The connection and Qt Multimedia (which grants the microphone) know the server's input.
    bool serverKnown() {
        return waitUntil([&] {
            return m_pulse->state().source(m_pulse->state().defaultSource) &&
                   !QMediaDevices::audioInputs().isEmpty();
        });
    }

    // The Linux audio session and clock in a test's platform.
    struct LinuxAudio {
        LinuxAudio(velk::Platform& platform, std::shared_ptr<velk::PulseConnection> pulse)
            : audio(platform.audio, std::make_unique<velk::LinuxAudioSession>(std::move(pulse)))
            , clock(platform.clock, std::make_unique<velk::LinuxClock>()) {}
        velk::test::SwapIn<velk::AudioSession> audio;
        velk::test::SwapIn<velk::Clock> clock;
    };

    // A microphone of its own for a test, fed like the default one, made the default input.
    std::optional<QByteArray> addMicrophone() {
        const std::optional<QByteArray> module =
            m_server->pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                             QStringLiteral("master=") + QString::fromLatin1(PulseAudioTestServer::sinkName) +
                                 QStringLiteral(".monitor"),
                             QStringLiteral("source_name=") + extraSource});
        if (!module || !m_server->pactl({QStringLiteral("set-default-source"), extraSource}) ||
            !waitUntil([&] { return m_pulse->state().defaultSource == extraSource && serverKnown(); }))
            return std::nullopt;
        return module->trimmed();
    }

    // Starts the card's run and waits for its first level.
    static bool measuring(velk::MicCard& card) {
        card.measureButton()->click();
        return waitUntil([&] { return !card.run().meter().samples().isEmpty(); });
    }

private slots:
    void initTestCase() {
        m_server = std::make_unique<PulseAudioTestServer>();
        QVERIFY(m_server->isValid());
        m_pulse = std::make_shared<velk::PulseConnection>();
    }

    // Each test stops the server; the next one gets it back.
    void cleanup() { QVERIFY(m_server->restart()); }

    void speakerRunSaysTheServerStopped_data() {
        QTest::addColumn<SpeakerKind>("kind");
        QTest::addColumn<qint64>("id");
        QTest::newRow("loudspeaker") << SpeakerKind::speaker << qint64(9);
        QTest::newRow("balance") << SpeakerKind::balance << qint64(71);
    }
    void speakerRunSaysTheServerStopped() {
        QFETCH(SpeakerKind, kind);
        QFETCH(qint64, id);
        velk::TestEnvironment t;
        QVERIFY(serverKnown());
        const LinuxAudio real(t.fake.platform(), m_pulse);
        velk::SpeakerCard card(t.env, *velk::catalogueTest(id), kind);
        card.measureButton()->click();
        QVERIFY(waitUntil([&] { return card.run().meter().running(); }));
        m_server->stop();
        QVERIFY(waitUntil([&] { return t.store.ran().contains(id); }, runWithinMs));

        QCOMPARE(card.run().result(), serverStopped);
        QVERIFY(card.run().meterFailed());
        QCOMPARE(card.resultLabel()->text(), serverStopped);
        QCOMPARE(card.resultLabel()->textColor(), velk::color(velk::SystemColor::orange));
        card.testCard()->verdictButton(TestStatus::fail)->click();
        QCOMPARE(t.store.results().value(id).value, serverStopped);
    }

    void micRunSaysTheServerStopped() {
        velk::TestEnvironment t;
        QVERIFY(serverKnown());
        const LinuxAudio real(t.fake.platform(), m_pulse);
        velk::MicCard card(t.env, *velk::catalogueTest(11), velk::MicOrientation::bottom,
                           QStringLiteral("bottom mic"));
        card.measureButton()->click();
        QVERIFY(waitUntil([&] { return card.run().meter().running(); }));
        m_server->stop();
        QVERIFY(waitUntil([&] { return t.store.ran().contains(11); }, runWithinMs));

        // No sentence on what the microphone heard: the meter's reason, in orange.
        QCOMPARE(card.run().result(), serverStopped);
        QVERIFY(card.run().failed());
        QCOMPARE(card.resultLabel()->text(), serverStopped);
        QCOMPARE(card.resultLabel()->textColor(), velk::color(velk::SystemColor::orange));
    }

    // The server would move the stream to its fallback (a sink's monitor, say) and the run would
    // measure that: the run ends instead, with no measurement.
    void micRunEndsWhenItsInputIsTakenAway_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("source removed") << QStringLiteral("unload");
        QTest::newRow("source suspended") << QStringLiteral("suspend");
    }
    void micRunEndsWhenItsInputIsTakenAway() {
        QFETCH(QString, action);
        velk::TestEnvironment t;
        QVERIFY(serverKnown());
        const std::optional<QByteArray> module = addMicrophone();
        QVERIFY(module);
        const LinuxAudio real(t.fake.platform(), m_pulse);
        velk::MicCard card(t.env, *velk::catalogueTest(11), velk::MicOrientation::bottom,
                           QStringLiteral("bottom mic"));
        QVERIFY(measuring(card));
        if (action == QStringLiteral("unload"))
            QVERIFY(m_server->pactl({QStringLiteral("unload-module"), QString::fromLatin1(*module)}));
        else
            QVERIFY(m_server->pactl({QStringLiteral("suspend-source"), extraSource, QStringLiteral("1")}));
        if (action == QStringLiteral("suspend") && m_server->isPipeWire()) {
            // pipewire-pulse leaves a source that is recorded from running when asked to suspend it:
            // nothing is taken away from the run.
            const QByteArray sources =
                m_server->pactl({QStringLiteral("list"), QStringLiteral("sources"), QStringLiteral("short")})
                    .value_or(QByteArray());
            const QList<QByteArray> lines = sources.split('\n');
            QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) {
                return line.contains(extraSource.toUtf8() + '\t') && line.contains("RUNNING");
            }));
            QVERIFY(m_server->pactl({QStringLiteral("suspend-source"), extraSource, QStringLiteral("0")}));
            QVERIFY(waitUntil([&] { return t.store.ran().contains(11); }, runWithinMs));
            return;
        }
        QVERIFY(waitUntil([&] { return t.store.ran().contains(11); }, runWithinMs));

        QCOMPARE(card.run().result(), noInput);
        QVERIFY(card.run().failed());
        QCOMPARE(card.resultLabel()->textColor(), velk::color(velk::SystemColor::orange));
    }

    // Neither the user nor a policy can move the record stream to another source.
    void recordStreamCannotBeMoved() {
        velk::TestEnvironment t;
        QVERIFY(serverKnown());
        const LinuxAudio real(t.fake.platform(), m_pulse);
        velk::MicCard card(t.env, *velk::catalogueTest(11), velk::MicOrientation::bottom,
                           QStringLiteral("bottom mic"));
        QVERIFY(measuring(card));
        const std::optional<QByteArray> outputs = m_server->pactl(
            {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
        QVERIFY(outputs && !outputs->isEmpty());
        // The meter's stream is the newest; the remapped source's own comes first.
        const QString stream =
            QString::fromLatin1(outputs->trimmed().split('\n').last().split('\t').value(0));
        QVERIFY(!m_server->pactl(
            {QStringLiteral("move-source-output"), stream,
             QString::fromLatin1(PulseAudioTestServer::sinkName) + QStringLiteral(".monitor")}));
        QVERIFY(waitUntil([&] { return t.store.ran().contains(11); }, runWithinMs));
        QVERIFY(!card.run().failed());
        QVERIFY2(card.run().result().startsWith(QStringLiteral("peak ")), qPrintable(card.run().result()));
    }

    // A server that stops answering mid-run (hung, or stopped by a debugger) leaves a window with
    // one second of levels: no measurement of the microphone.
    void micRunOnAServerThatStopsAnsweringMeasuresNothing() {
        velk::TestEnvironment t;
        QVERIFY(serverKnown());
        const LinuxAudio real(t.fake.platform(), m_pulse);
        velk::MicCard card(t.env, *velk::catalogueTest(11), velk::MicOrientation::bottom,
                           QStringLiteral("bottom mic"));
        QVERIFY(measuring(card));
        m_server->pause();
        const bool ran = waitUntil([&] { return t.store.ran().contains(11); }, runWithinMs);
        m_server->resume();
        QVERIFY(ran);
        QCOMPARE(card.run().result(), notAnswering);
        QVERIFY(card.run().failed());
    }

    // A server that is down is said so, never a missing microphone.
    void cardsOnAServerThatIsDownSayItIsNotAnswering() {
        velk::TestEnvironment t;
        QVERIFY(serverKnown());
        m_server->stop();
        QVERIFY(waitUntil([&] { return !m_pulse->state().connected; }));
        const LinuxAudio real(t.fake.platform(), m_pulse);
        velk::MicCard mic(t.env, *velk::catalogueTest(11), velk::MicOrientation::bottom,
                          QStringLiteral("bottom mic"));
        mic.measureButton()->click();
        velk::SpeakerCard speaker(t.env, *velk::catalogueTest(9), SpeakerKind::speaker);
        speaker.measureButton()->click();
        QVERIFY(
            waitUntil([&] { return t.store.ran().contains(11) && t.store.ran().contains(9); }, runWithinMs));
        QCOMPARE(mic.run().result(), notAnswering);
        QCOMPARE(speaker.run().result(), notAnswering);
    }

    // After a failed run the card shows that run's reason alone, and a verdict records it.
    void failedRunReplacesTheEarlierSentence() {
        velk::TestEnvironment t;
        QVERIFY(serverKnown());
        const LinuxAudio real(t.fake.platform(), m_pulse);
        velk::MicCard card(t.env, *velk::catalogueTest(11), velk::MicOrientation::bottom,
                           QStringLiteral("bottom mic"));
        card.measureButton()->click();
        QVERIFY(waitUntil([&] { return t.store.ran().contains(11); }, runWithinMs));
        QVERIFY2(card.run().result().startsWith(QStringLiteral("peak ")), qPrintable(card.run().result()));
        t.store.clear(11);

        QVERIFY(measuring(card));
        m_server->stop();
        QVERIFY(waitUntil([&] { return t.store.ran().contains(11); }, runWithinMs));
        QCOMPARE(card.resultLabel()->text(), serverStopped);
        card.testCard()->verdictButton(TestStatus::fail)->click();
        QCOMPARE(t.store.results().value(11).value, serverStopped);
    }
};

VELK_TEST_MAIN(TestAudioServerLoss)
#include "TestAudioServerLoss.moc"
