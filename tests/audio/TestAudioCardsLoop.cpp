#include "audio/MicCard.h"
#include "audio/SoundMeter.h"
#include "audio/SpeakerCard.h"
#include "audio/SpeakerRun.h"
#include "platform/AudioSession.h"
#include "platform/Platform.h"
#include "platform/linux/audio/LinuxAudioSession.h"
#include "platform/linux/audio/PulseConnection.h"
#include "platform/linux/system/LinuxClock.h"
#include "results/ResultStore.h"
#include "support/PulseAudioTestServer.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/TestProcess.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cmath>
#include <memory>
#include <optional>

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

// A run lasts 3.8 s (the loudspeaker) or 5.2 s (the balance) of real time, and up to 2 s more
// while the capture's first level is awaited.
constexpr int runWithinMs = 20'000;

// The tone and room levels of a loudspeaker sentence; none when it is not one.
std::optional<std::pair<int, int>> toneAndRoom(const QString& result) {
    const QRegularExpressionMatch levels =
        QRegularExpression(QStringLiteral("^tone (-?\\d+) dBFS at the mic, room (-?\\d+) dBFS"))
            .match(result);
    if (!levels.hasMatch())
        return std::nullopt;
    return std::pair(levels.captured(1).toInt(), levels.captured(2).toInt());
}

// What a speaker card's run on the real audio ended with.
struct Outcome {
    bool marked = false;
    QString result;
    bool good = false;
};

// Runs the card of test `testId` on the real audio session and clock to its end.
Outcome runSpeakerCard(qint64 testId, SpeakerKind kind) {
    velk::TestEnvironment t;
    RealAudio real(t.fake.platform());
    velk::SpeakerCard card(t.env, *velk::catalogueTest(testId), kind);
    card.measureButton()->click();
    const bool marked = velk::test::waitUntil([&] { return t.store.ran().contains(testId); }, runWithinMs);
    return {marked, card.run().result(), card.run().good()};
}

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
    void roomIsTheBackgroundLevel_data();
    void roomIsTheBackgroundLevel();
    // Last: it takes the input away.
    void withoutAnInputTheCardsSayNoMicrophoneAndMark();

private:
    // Once the input's first blocks have come through: the test's runs then wait for none.
    bool inputDelivers();
    // Makes the input (the one-channel "velk_mono", the only one Qt lists) hear `sink`'s monitor.
    bool listenTo(const QString& sink);
    // Plays a steady 1 kHz sine of peak `amplitude` (0: silence) into `sink` while the player
    // lives; null when the server does not take it within the limit.
    std::unique_ptr<velk::test::TestProcess> play(const QString& sink, double amplitude);

    std::unique_ptr<PulseAudioTestServer> m_server;
    std::unique_ptr<velk::test::TestProcess> m_keepAwake;
    QString m_monoModule;
};

void TestAudioCardsLoop::initTestCase() {
    // Before the first use of Qt Multimedia, which connects to the server once.
    m_server = std::make_unique<PulseAudioTestServer>();
    QVERIFY(m_server->isValid());
    // The mixed-down source takes the place of the server's two-channel one: Qt then has only it.
    QVERIFY(m_server->pactl({QStringLiteral("unload-module"), QStringLiteral("module-remap-source")}));
    QVERIFY(listenTo(QString::fromLatin1(PulseAudioTestServer::sinkName)));
    // An idle null sink hands its monitor out in blocks of up to 2 s; a silent stream keeps them
    // short, as a sound card's are.
    m_keepAwake = play(QString::fromLatin1(PulseAudioTestServer::sinkName), 0);
    QVERIFY(m_keepAwake);
    // Qt's first connection to the server is slow too.
    QVERIFY(inputDelivers());
}

bool TestAudioCardsLoop::inputDelivers() {
    velk::TestEnvironment t;
    RealAudio real(t.fake.platform());
    velk::SoundMeter meter(t.env);
    return meter.start(std::nullopt, false) &&
           velk::test::waitUntil([&] { return !meter.samples().isEmpty(); }, runWithinMs);
}

bool TestAudioCardsLoop::listenTo(const QString& sink) {
    if (!m_monoModule.isEmpty() && !m_server->pactl({QStringLiteral("unload-module"), m_monoModule}))
        return false;
    const std::optional<QByteArray> module =
        m_server->pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                         QStringLiteral("master=") + sink + QStringLiteral(".monitor"),
                         QStringLiteral("source_name=velk_mono"), QStringLiteral("channels=1"),
                         QStringLiteral("channel_map=mono"), QStringLiteral("master_channel_map=mono")});
    if (!module)
        return false;
    m_monoModule = QString::fromLatin1(module->trimmed());
    return bool(m_server->pactl({QStringLiteral("set-default-source"), QStringLiteral("velk_mono")}));
}

std::unique_ptr<velk::test::TestProcess> TestAudioCardsLoop::play(const QString& sink, double amplitude) {
    const auto streams = [this] {
        const std::optional<QByteArray> list =
            m_server->pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
        return list ? list->count('\n') : -1;
    };
    const qsizetype before = streams();
    auto player = std::make_unique<velk::test::TestProcess>(
        QStringLiteral("gst-launch-1.0"),
        QStringList{QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("is-live=true"),
                    amplitude > 0 ? QStringLiteral("wave=sine") : QStringLiteral("wave=silence"),
                    QStringLiteral("freq=1000"), QStringLiteral("volume=") + QString::number(amplitude),
                    QStringLiteral("!"), QStringLiteral("audio/x-raw,format=F32LE,rate=48000,channels=1"),
                    QStringLiteral("!"), QStringLiteral("pulsesink"), QStringLiteral("device=") + sink});
    if (!player->waitForStarted() ||
        !velk::test::waitUntil([&] { return streams() > before; }, runWithinMs)) {
        qWarning("gst-launch-1.0 did not play: %s", player->errors().constData());
        return nullptr;
    }
    return player;
}

void TestAudioCardsLoop::loudspeakerRunIsLoudAndClear() {
    const Outcome run = runSpeakerCard(9, SpeakerKind::speaker);
    QVERIFY(run.marked);
    const QString& result = run.result;
    QVERIFY2(run.good, qPrintable(result));
    QVERIFY2(result.endsWith(QStringLiteral("dB: loud and clear")), qPrintable(result));
    // A 0.9 sine is -3.9 dBFS, a little less over a window that ends in silence (and 3 dB more
    // through PipeWire's mix); the null sink's room is digital silence, measured however late the
    // capture's first level comes.
    const std::optional<std::pair<int, int>> levels = toneAndRoom(result);
    QVERIFY2(levels, qPrintable(result));
    const double gain = m_server->monoMixGainDb();
    QVERIFY2(levels->first <= -4 + gain && levels->first >= -7 + gain, qPrintable(result));
    QVERIFY2(levels->second == -120, qPrintable(result));
}

void TestAudioCardsLoop::balanceRunHearsBothChannels() {
    const Outcome run = runSpeakerCard(71, SpeakerKind::balance);
    QVERIFY(run.marked);
    const QString& result = run.result;
    QVERIFY2(run.good, qPrintable(result));
    QVERIFY2(result.endsWith(QStringLiteral(" dB: balanced")), qPrintable(result));
}

void TestAudioCardsLoop::roomIsTheBackgroundLevel_data() {
    QTest::addColumn<bool>("toneHeard");
    QTest::newRow("tone heard") << true;
    // The app's sound goes to another output than the one the microphone hears: a dead speaker.
    QTest::newRow("tone muted") << false;
}

void TestAudioCardsLoop::roomIsTheBackgroundLevel() {
    QFETCH(bool, toneHeard);
    // A muted tone: the microphone listens to another output than the one the app plays on.
    const QString heardSink =
        toneHeard ? QString::fromLatin1(PulseAudioTestServer::sinkName) : QStringLiteral("velk_elsewhere");
    std::optional<QString> sinkModule;
    const auto restore = qScopeGuard([&] {
        if (!sinkModule)
            return;
        listenTo(QString::fromLatin1(PulseAudioTestServer::sinkName));
        m_server->pactl({QStringLiteral("unload-module"), *sinkModule});
    });
    if (!toneHeard) {
        const std::optional<QByteArray> sink =
            m_server->pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                             QStringLiteral("sink_name=") + heardSink});
        QVERIFY(sink);
        sinkModule = QString::fromLatin1(sink->trimmed());
        QVERIFY(listenTo(heardSink));
    }
    // A steady sine of RMS 0.01: a room at -40 dBFS (-37 through PipeWire's mix).
    const std::unique_ptr<velk::test::TestProcess> background = play(heardSink, 0.01 * std::sqrt(2.0));
    QVERIFY(background);
    QVERIFY(inputDelivers());

    const Outcome run = runSpeakerCard(9, SpeakerKind::speaker);
    QVERIFY(run.marked);
    const QString& result = run.result;
    const std::optional<std::pair<int, int>> levels = toneAndRoom(result);
    QVERIFY2(levels, qPrintable(result));
    QVERIFY2(std::abs(levels->second - (-40 + m_server->monoMixGainDb())) <= 2, qPrintable(result));
    QCOMPARE(run.good, toneHeard);
    QVERIFY2(result.endsWith(toneHeard ? QStringLiteral("dB: loud and clear")
                                       : QStringLiteral("dB: too weak: speaker may be dead or blocked")),
             qPrintable(result));
}

void TestAudioCardsLoop::withoutAnInputTheCardsSayNoMicrophoneAndMark() {
    QVERIFY(m_server->pactl({QStringLiteral("unload-module"), QStringLiteral("module-remap-source")}));
    QVERIFY(velk::test::waitUntil([] { return QMediaDevices::audioInputs().isEmpty(); }));
    velk::TestEnvironment t;
    RealAudio real(t.fake.platform());
    const QString noInput = QStringLiteral("No microphone input available.");

    // No permission to ask for on a PC: the meter says why it cannot listen, and the test is open.
    velk::MicCard mic(t.env, *velk::catalogueTest(11), velk::MicOrientation::bottom,
                      QStringLiteral("bottom mic"));
    mic.measureButton()->click();
    QVERIFY(velk::test::waitUntil([&] { return t.store.ran().contains(11); }, runWithinMs));
    QCOMPARE(mic.resultLabel()->text(), noInput);
    QCOMPARE(mic.resultLabel()->textColor(), velk::color(velk::SystemColor::orange));

    velk::SpeakerCard speaker(t.env, *velk::catalogueTest(9), SpeakerKind::speaker);
    speaker.measureButton()->click();
    QVERIFY(velk::test::waitUntil([&] { return t.store.ran().contains(9); }, runWithinMs));
    QCOMPARE(speaker.resultLabel()->text(), noInput);
    QCOMPARE(speaker.resultLabel()->textColor(), velk::color(velk::SystemColor::orange));
}

VELK_TEST_MAIN(TestAudioCardsLoop)
#include "TestAudioCardsLoop.moc"
