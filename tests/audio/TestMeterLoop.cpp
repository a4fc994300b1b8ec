/*
 * Runs the Linux audio code against a real sound server started for the test, PulseAudio or
 * PipeWire, and checks what each reports. initTestCase starts the server and one PulseConnection,
 * which each test hands to a fresh LinuxAudioSession through useLinuxAudio; both last until the
 * test case ends. QTest runs the slots in declaration order, and the last test unloads the sink
 * and source modules, so it has to stay after the tests that need them. Levels are compared with
 * toneLevel: 0.9/√2 ≈ 0.636, and 20·log10(0.636) ≈ -3.9 dBFS.
 */
#include "audio/MicPermission.h"
#include "audio/OutputRoute.h"
#include "audio/SoundMeter.h"
#include "audio/ToneGenerator.h"
#include "platform/linux/audio/LinuxAudioSession.h"
#include "platform/linux/audio/PulseConnection.h"
#include "platform/linux/audio/PulseOutputs.h"
#include "support/PulseAudioTestServer.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QAudioDevice>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QThread>
#include <atomic>
#include <cmath>
#include <pulse/def.h>
#include <sndfile.h>

using velk::AudioSession;
using velk::SinkFacts;
using velk::SoundMeter;
using velk::TestEnvironment;
using velk::test::PulseAudioTestServer;
using velk::test::waitUntil;

namespace {

// A 0.9 sine: its RMS in dBFS.
const double toneLevel = 20 * std::log10(0.9 / std::sqrt(2.0));

// Levels of the blocks in which the tone sounded.
QList<double> loudLevels(const QList<double>& levels) {
    // Keeps blocks above -30 dBFS: the tone, near -3.9, passes, and the quieter blocks before and
    // after it do not.
    QList<double> loud;
    for (double level : levels) {
        if (level > -30)
            loud << level;
    }
    return loud;
}

// Takes the list by value so sorting leaves the caller's list alone; for an even count it takes
// the upper of the two middle values, index 2 of 4, and an empty list gives -120.
double median(QList<double> levels) {
    std::sort(levels.begin(), levels.end());
    return levels.isEmpty() ? -120 : levels[levels.size() / 2];
}

} // namespace

// The app's sound meter, tone, play-back and route text through a real PulseAudio server: the
// tone goes into a null sink, and the meter listens to that sink's monitor.
class TestMeterLoop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void outputTypeFromWhatPulseAudioSays_data();
    void outputTypeFromWhatPulseAudioSays();
    void meterHearsTheToneAtItsLevel();
    void meterAsksTheInputForOneBlockAtATime();
    void recordingIsACafInTheInputsFormatAndPlaysBack();
    void routeNamesTheNullSink();
    void withoutDevicesNothingPlaysOrIsCaptured();
    void cleanupTestCase();

private:
    // The environment with the Linux audio session in place of the fake.
    void useLinuxAudio(TestEnvironment& t) {
        // Each test's environment gets a new session over the one shared connection, so it sees
        // the devices that connection has already learned.
        t.fake.platform().audio = std::make_unique<velk::LinuxAudioSession>(m_pulse);
    }

    // Created in initTestCase and reset in cleanupTestCase; the tests also use it to run pactl
    // queries.
    std::unique_ptr<PulseAudioTestServer> m_server;
    // Shared with every LinuxAudioSession; the last test also reads its state directly to see the
    // devices go.
    std::shared_ptr<velk::PulseConnection> m_pulse;
};

void TestMeterLoop::initTestCase() {
    m_server = std::make_unique<PulseAudioTestServer>();
    // A failure in initTestCase makes QTest skip every test function.
    QVERIFY(m_server->isValid());
    m_pulse = std::make_shared<velk::PulseConnection>();
    // The connection learns devices asynchronously, so the tests start only once it knows the
    // server's source by name.
    QVERIFY(waitUntil(
        [&] { return m_pulse->state().source(QString::fromLatin1(PulseAudioTestServer::sourceName)); }));
}

void TestMeterLoop::outputTypeFromWhatPulseAudioSays_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("formFactor");
    QTest::addColumn<QString>("bus");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("type");
    QTest::newRow("speaker port") << int(PA_DEVICE_PORT_TYPE_SPEAKER) << ""
                                  << "pci"
                                  << ""
                                  << "Speaker";
    QTest::newRow("headphones port") << int(PA_DEVICE_PORT_TYPE_HEADPHONES) << ""
                                     << "pci"
                                     << ""
                                     << "Headphones";
    QTest::newRow("hdmi port") << int(PA_DEVICE_PORT_TYPE_HDMI) << ""
                               << "pci"
                               << ""
                               << "HDMI";
    // A USB bus outweighs the headphones port.
    QTest::newRow("usb headset") << int(PA_DEVICE_PORT_TYPE_HEADPHONES) << "headset"
                                 << "usb"
                                 << ""
                                 << "USB";
    // With a Bluetooth bus the protocol decides the type, even where a port type is given.
    QTest::newRow("a2dp") << int(PA_DEVICE_PORT_TYPE_HEADPHONES) << "headphone"
                          << "bluetooth"
                          << "a2dp_sink"
                          << "Bluetooth A2DP";
    QTest::newRow("hfp") << int(PA_DEVICE_PORT_TYPE_HEADSET) << "headset"
                         << "bluetooth"
                         << "handsfree_head_unit"
                         << "Bluetooth HFP";
    QTest::newRow("le audio") << -1 << "headphone"
                              << "bluetooth"
                              << "bap_sink"
                              << "Bluetooth LE";
    // Protocol names are matched with hyphens as well as underscores.
    QTest::newRow("le audio, hyphens") << -1 << ""
                                       << "bluetooth"
                                       << "bap-duplex"
                                       << "Bluetooth LE";
    QTest::newRow("hsp") << -1 << "headset"
                         << "bluetooth"
                         << "headset_head_unit"
                         << "Bluetooth HFP";
    QTest::newRow("hsp, hyphens") << -1 << ""
                                  << "bluetooth"
                                  << "headset-head-unit"
                                  << "Bluetooth HFP";
    // Short protocol names also map to HFP, hsp_hs included.
    QTest::newRow("hfp, short") << -1 << ""
                                << "bluetooth"
                                << "hfp_hf"
                                << "Bluetooth HFP";
    QTest::newRow("hsp, short") << -1 << ""
                                << "bluetooth"
                                << "hsp_hs"
                                << "Bluetooth HFP";
    // With no port and no bus the form factor alone decides.
    QTest::newRow("form factor only") << -1 << "internal"
                                      << ""
                                      << ""
                                      << "Speaker";
    QTest::newRow("unknown port, headphone form") << int(PA_DEVICE_PORT_TYPE_UNKNOWN) << "headphone"
                                                  << ""
                                                  << ""
                                                  << "Headphones";
    QTest::newRow("nothing known") << -1 << ""
                                   << ""
                                   << ""
                                   << "Unknown";
}

void TestMeterLoop::outputTypeFromWhatPulseAudioSays() {
    QFETCH(int, port);
    QFETCH(QString, formFactor);
    QFETCH(QString, bus);
    QFETCH(QString, protocol);
    QFETCH(QString, type);
    // A port of -1 stands for no port type at all, so the rows can test the other facts alone.
    SinkFacts facts{port < 0 ? std::nullopt : std::optional(std::uint32_t(port)), formFactor, bus, protocol};
    QCOMPARE(velk::outputType(facts), type);
}

void TestMeterLoop::meterHearsTheToneAtItsLevel() {
    TestEnvironment t;
    useLinuxAudio(t);
    QCOMPARE(QCoro::waitFor(velk::requestMic(t.env)), true);

    SoundMeter meter(t.env);
    // start gives the chosen input's name on success; under the test server that is the default
    // microphone.
    QCOMPARE(meter.start(velk::MicOrientation::bottom, true).value_or(QString()),
             QStringLiteral("default microphone"));
    QVERIFY(meter.running());
    velk::sharedTone(t.env).play(2.0, 0);
    QVERIFY(velk::sharedTone(t.env).sounding());
    // About 23 blocks a second at 48 kHz: wait for most of the tone.
    QVERIFY(waitUntil([&] { return loudLevels(meter.samples()).size() >= 30; }, 15'000));
    meter.stop();
    velk::sharedTone(t.env).stop();

    // The median of the loud blocks sets aside the partial blocks at the tone's edges; it must lie
    // within 1 dB of toneLevel.
    const double heard = median(loudLevels(meter.samples()));
    QVERIFY2(std::abs(heard - toneLevel) < 1.0, qPrintable(QString::number(heard)));
    // abs below 120 also rules out an infinite or NaN live level.
    QVERIFY(std::abs(meter.liveDb()) < 120);
}

void TestMeterLoop::meterAsksTheInputForOneBlockAtATime() {
    TestEnvironment t;
    useLinuxAudio(t);
    SoundMeter meter(t.env);
    QVERIFY(meter.start(std::nullopt, false));
    // The input runs at the latency its stream asks for: one block of 2048 frames (42.7 ms at
    // 48 kHz). A stream that leaves it to the server gets about 2 s, and its first level as late.
    // PulseAudio shows it as the source's configured latency; PipeWire reports 0 there and puts
    // it in the stream's node.latency ("frames/rate"), which the source's own streams lack.
    const QByteArray name = QByteArrayLiteral("Name: ") + PulseAudioTestServer::sourceName;
    // Reads the source's configured latency from pactl's text: the first "configured " after the
    // source's name line, up to the next space, in microseconds; -1 when either is missing.
    const auto configuredUsec = [&]() -> qint64 {
        const QByteArray sources =
            m_server->pactl({QStringLiteral("list"), QStringLiteral("sources")}).value_or("");
        const qsizetype at = sources.indexOf(name);
        const qsizetype configured = at < 0 ? -1 : sources.indexOf("configured ", at);
        if (configured < 0)
            return -1;
        const qsizetype start = configured + qsizetype(qstrlen("configured "));
        return sources.mid(start, sources.indexOf(' ', start) - start).toLongLong();
    };
    // Reads the first node.latency among the source outputs as frames/rate and converts it to
    // microseconds: 2048/48000 gives 42666. A missing value, a malformed fraction or a rate of 0
    // gives -1.
    const auto streamUsec = [&]() -> qint64 {
        const QByteArray streams =
            m_server->pactl({QStringLiteral("list"), QStringLiteral("source-outputs")}).value_or("");
        const QByteArray key = "node.latency = \"";
        const qsizetype at = streams.indexOf(key);
        if (at < 0)
            return -1;
        const qsizetype start = at + key.size();
        const QList<QByteArray> fraction = streams.mid(start, streams.indexOf('"', start) - start).split('/');
        const qint64 rate = fraction.value(1).toLongLong();
        return fraction.size() == 2 && rate > 0 ? fraction[0].toLongLong() * 1'000'000 / rate : -1;
    };
    // Waiting for a first level makes sure the meter's stream is running before pactl is asked
    // about it.
    QVERIFY(waitUntil([&] { return !meter.samples().isEmpty(); }, 15'000));
    if (m_server->isPipeWire())
        QCOMPARE(configuredUsec(), 0);
    const qint64 latency = m_server->isPipeWire() ? streamUsec() : configuredUsec();
    meter.stop();
    // The 50 ms bound admits one 42.7 ms block and rules out the server's own choice of about 2 s.
    QVERIFY2(latency > 0 && latency <= 50'000, qPrintable(QString::number(latency)));
}

void TestMeterLoop::recordingIsACafInTheInputsFormatAndPlaysBack() {
    TestEnvironment t;
    useLinuxAudio(t);
    AudioSession& audio = *t.env.platform.audio;
    // The format comes from a fresh capture, so the file is checked against what the input
    // delivers.
    const velk::AudioFormat input = audio.makeCapture()->inputFormat();
    QVERIFY(input.sampleRate > 0);

    SoundMeter meter(t.env);
    QVERIFY(meter.start(std::nullopt, false));
    velk::ToneGenerator tone(audio);
    tone.play(1.0, 0);
    // Fifteen loud blocks before stopping is what the frame count below relies on.
    QVERIFY(waitUntil([&] { return loudLevels(meter.samples()).size() >= 15; }, 15'000));
    tone.stop();
    meter.stop();
    // The meter reports the recording through a posted call after stop, so it is waited for.
    QVERIFY(waitUntil([&] { return meter.hasRecording(); }));

    const QString path =
        QDir(*t.fake.storage.temporaryDirectory()).filePath(QString::fromLatin1(velk::recordingFileName));
    SF_INFO info{};
    // libsndfile fills info on open; the file is closed at once, since only its header facts are
    // compared.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    QVERIFY(file);
    sf_close(file);
    QCOMPARE(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_CAF);
    QCOMPARE(info.samplerate, int(input.sampleRate));
    QCOMPARE(info.channels, input.channels);
    // At least the 15 loud blocks waited for, of 2048 frames each.
    QVERIFY(info.frames >= 15 * 2048);
    QCOMPARE(info.frames % SoundMeter::bufferFrames, 0); // whole blocks of the tap's size

    // Listen to the sink straight from a capture engine, so no recording is replaced.
    std::atomic<int> loudBlocks = 0;
    // Atomics, because the tap callback runs on another thread, as the check at the end requires.
    std::atomic<bool> onMainThread = false;
    std::unique_ptr<velk::AudioCapture> listener = audio.makeCapture();
    listener->installTap(SoundMeter::bufferFrames, [&](const velk::AudioBuffer& buffer) {
        if (QThread::currentThread() == qApp->thread())
            onMainThread = true;
        if (velk::blockLevel(buffer.data, buffer.frames, buffer.channels) > toneLevel - 1.0)
            ++loudBlocks;
    });
    // start gives no message on success.
    QCOMPARE(listener->start(), std::nullopt);
    meter.playRecording();
    // Five blocks within 1 dB of the tone show the recording played back at about its recorded
    // level.
    QVERIFY(waitUntil([&] { return loudBlocks >= 5; }, 15'000));
    // The tap is removed before the engine stops; its callback refers to this function's locals.
    listener->removeTap();
    listener->stop();
    QVERIFY(!onMainThread);
}

void TestMeterLoop::routeNamesTheNullSink() {
    TestEnvironment t;
    useLinuxAudio(t);
    const std::optional<QByteArray> sinks =
        m_server->pactl({QStringLiteral("list"), QStringLiteral("sinks")});
    QVERIFY(sinks);
    QVERIFY(sinks->contains("Description: " + m_server->sinkDescription().toUtf8()));
    // The route gives the sink's description with its output type in parentheses, which for this
    // null sink is Unknown.
    QCOMPARE(velk::outputRouteDescription(t.env), m_server->sinkDescription() + QStringLiteral(" (Unknown)"));
}

// PulseAudio is then left with no sink or source at all. PipeWire's server keeps a dummy sink,
// "auto_null" ("Dummy Output", with its monitor), whenever no other is there, and its session
// manager makes it the default: the app's route names it and the tone plays into it, but no
// microphone is there to hear it.
void TestMeterLoop::withoutDevicesNothingPlaysOrIsCaptured() {
    // The connection hears of the unloads asynchronously, so its state is awaited below.
    QVERIFY(m_server->pactl({QStringLiteral("unload-module"), QStringLiteral("module-remap-source")}));
    QVERIFY(m_server->pactl({QStringLiteral("unload-module"), QStringLiteral("module-null-sink")}));
    const bool dummy = m_server->isPipeWire();
    // Under PulseAudio both lists must be empty; under PipeWire only the dummy sink and its
    // monitor source may remain, with the dummy as the default.
    QVERIFY(waitUntil([&] {
        const velk::PulseState& state = m_pulse->state();
        if (!dummy)
            return state.sinks.isEmpty() && state.sources.isEmpty();
        return state.sinks.size() == 1 && state.sinks[0].name == QStringLiteral("auto_null") &&
               state.defaultSink == QStringLiteral("auto_null") && state.sources.size() == 1 &&
               state.sources[0].monitor;
    }));
    // The environment is built only after the devices are gone, so the session sees none from its
    // start.
    TestEnvironment t;
    useLinuxAudio(t);
    QCOMPARE(velk::outputRouteDescription(t.env),
             dummy ? QStringLiteral("Dummy Output (Unknown)") : QString());
    // Qt's own device list updates apart from the connection, so it is awaited too.
    QVERIFY(waitUntil([] { return QMediaDevices::audioInputs().isEmpty(); }));
    // There is no consent to give on Linux: the meter tells that there is no input.
    QCOMPARE(QCoro::waitFor(velk::requestMic(t.env)), true);

    SoundMeter meter(t.env);
    // start gives nothing when there is no input, and statusText then says why.
    QVERIFY(!meter.start(std::nullopt, false));
    QVERIFY(!meter.statusText().isEmpty());
    QVERIFY(waitUntil([&] { return QMediaDevices::audioOutputs().size() == (dummy ? 1 : 0); }));
    velk::sharedTone(t.env).play(1.0, 0);
    // The tone sounds only where the dummy sink is there to take it.
    QCOMPARE(velk::sharedTone(t.env).sounding(), dummy);
}

void TestMeterLoop::cleanupTestCase() {
    // Stops the test server once every test has run.
    m_server.reset();
}

VELK_TEST_MAIN(TestMeterLoop)
#include "TestMeterLoop.moc"
