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
#include <memory>

using velk::SpeakerKind;
using velk::TestStatus;
using velk::test::PulseAudioTestServer;
using velk::test::waitUntil;

Q_DECLARE_METATYPE(velk::SpeakerKind)

namespace {

const QString serverStopped = QStringLiteral("The sound server stopped.");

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
        QCOMPARE(card.run().result(), QString());
        QVERIFY(card.resultLabel()->isHidden());
        QCOMPARE(card.statusLabel()->text(), serverStopped);
        QCOMPARE(card.statusLabel()->textColor(), velk::color(velk::SystemColor::orange));
    }
};

VELK_TEST_MAIN(TestAudioServerLoss)
#include "TestAudioServerLoss.moc"
