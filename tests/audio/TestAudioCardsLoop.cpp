#include "audio/SpeakerCard.h"
#include "audio/SpeakerRun.h"
#include "platform/AudioSession.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxAudioSession.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/PulseConnection.h"
#include "results/ResultStore.h"
#include "support/PulseAudioTestServer.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"

#include <QObject>
#include <QRegularExpression>
#include <memory>

using velk::SpeakerKind;
using velk::test::PulseAudioTestServer;

namespace {

// The real audio session and the real clock in the fake platform while it lives; the fakes return
// after. It is made once the connection knows the server's default input.
class RealAudio {
public:
    explicit RealAudio(velk::Platform& platform)
        : m_platform(platform)
        , m_audio(std::move(platform.audio))
        , m_clock(std::move(platform.clock)) {
        auto pulse = std::make_shared<velk::PulseConnection>();
        velk::test::waitUntil([&] { return pulse->state().source(pulse->state().defaultSource); });
        platform.audio = std::make_unique<velk::LinuxAudioSession>(pulse);
        platform.clock = std::make_unique<velk::LinuxClock>();
    }
    ~RealAudio() {
        m_platform.audio = std::move(m_audio);
        m_platform.clock = std::move(m_clock);
    }
    RealAudio(const RealAudio&) = delete;
    RealAudio& operator=(const RealAudio&) = delete;

private:
    velk::Platform& m_platform;
    std::unique_ptr<velk::AudioSession> m_audio;
    std::unique_ptr<velk::Clock> m_clock;
};

// A run lasts 3.8 s (the loudspeaker) or 5.2 s (the balance) of real time.
constexpr int runWithinMs = 20'000;

} // namespace

// The speaker cards' runs play the tone into the test server's null sink and measure it on its
// monitor. The monitor reaches the app as one channel mixed down from both, as a phone's microphone
// hears both of its speakers.
class TestAudioCardsLoop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loudspeakerRunIsLoudAndClear();
    void balanceRunHearsBothChannels();

private:
    std::unique_ptr<PulseAudioTestServer> m_server;
};

void TestAudioCardsLoop::initTestCase() {
    // Before the first use of Qt Multimedia, which connects to the server once.
    m_server = std::make_unique<PulseAudioTestServer>();
    QVERIFY(m_server->isValid());
    // The mixed-down source takes the place of the server's two-channel one: Qt then has only it.
    QVERIFY(m_server->pactl({QStringLiteral("unload-module"), QStringLiteral("module-remap-source")}));
    const QString master = QString::fromLatin1(PulseAudioTestServer::sinkName) + QStringLiteral(".monitor");
    QVERIFY(m_server->pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                             QStringLiteral("master=") + master, QStringLiteral("source_name=velk_mono"),
                             QStringLiteral("channels=1"), QStringLiteral("channel_map=mono"),
                             QStringLiteral("master_channel_map=mono")}));
    QVERIFY(m_server->pactl({QStringLiteral("set-default-source"), QStringLiteral("velk_mono")}));
}

void TestAudioCardsLoop::loudspeakerRunIsLoudAndClear() {
    velk::TestEnvironment t;
    RealAudio real(t.fake.platform());
    velk::SpeakerCard card(t.env, *velk::catalogueTest(9), SpeakerKind::speaker);
    card.measureButton()->click();
    QVERIFY(velk::test::waitUntil([&] { return t.store.ran().contains(9); }, runWithinMs));

    const QString result = card.run().result();
    QVERIFY2(card.run().good(), qPrintable(result));
    QVERIFY2(result.endsWith(QStringLiteral("dB: loud and clear")), qPrintable(result));
    // A 0.9 sine is -3.9 dBFS, a little less over a window that ends in silence. The null sink's
    // room is digital silence, or -90 when capture has delivered too little of it by the end of
    // the room window (the server's first blocks can take longer than that).
    const QRegularExpressionMatch levels =
        QRegularExpression(QStringLiteral("^tone (-?\\d+) dBFS at the mic, room (-?\\d+) dBFS"))
            .match(result);
    QVERIFY2(levels.hasMatch(), qPrintable(result));
    QVERIFY2(levels.captured(1).toInt() <= -4 && levels.captured(1).toInt() >= -7, qPrintable(result));
    QVERIFY2(levels.captured(2) == QStringLiteral("-120") || levels.captured(2) == QStringLiteral("-90"),
             qPrintable(result));
}

void TestAudioCardsLoop::balanceRunHearsBothChannels() {
    velk::TestEnvironment t;
    RealAudio real(t.fake.platform());
    velk::SpeakerCard card(t.env, *velk::catalogueTest(71), SpeakerKind::balance);
    card.measureButton()->click();
    QVERIFY(velk::test::waitUntil([&] { return t.store.ran().contains(71); }, runWithinMs));

    const QString result = card.run().result();
    QVERIFY2(card.run().good(), qPrintable(result));
    QVERIFY2(result.endsWith(QStringLiteral(" dB: balanced")), qPrintable(result));
}

VELK_TEST_MAIN(TestAudioCardsLoop)
#include "TestAudioCardsLoop.moc"
