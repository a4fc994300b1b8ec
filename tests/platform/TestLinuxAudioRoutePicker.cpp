/*
 * Runs the Linux route picker and audio session against a private PulseAudio test server with two
 * null sinks: the server's default and velk_second, described as "Second". initTestCase starts the
 * server and waits until both the PulseConnection and Qt Multimedia list both sinks. init waits
 * before each test until no stream plays, so a stream left over from one test cannot satisfy the
 * next. Each test picks an output, sets a category and a port override, and then plays a tone or a
 * movie. The pactl listings then show which sink actually holds the stream.
 */
#include "platform/MoviePlayer.h"
#include "platform/linux/audio/LinuxAudioRoutePicker.h"
#include "platform/linux/audio/LinuxAudioSession.h"
#include "platform/linux/audio/PulseConnection.h"
#include "support/PulseAudioTestServer.h"
#include "support/TestMain.h"
#include "support/TestProcess.h"
#include "support/Wait.h"

#include <QAudioDevice>
#include <QMap>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <memory>

using velk::AudioCategory;
using velk::AudioPortOverride;
using velk::test::PulseAudioTestServer;

// Registering the enums as metatypes lets QTest::addColumn and QFETCH carry them in data rows.
Q_DECLARE_METATYPE(velk::AudioCategory)
Q_DECLARE_METATYPE(velk::AudioPortOverride)

namespace {

const QByteArray defaultSink = PulseAudioTestServer::sinkName;
// Must match the sink_name loaded in initTestCase.
const QByteArray second = "velk_second";

velk::StereoBuffer longTone() {
    velk::StereoBuffer tone;
    // 44,100 × 5 = 220,500 samples per channel at a constant 0.25, which is five seconds at 44,100
    // Hz. That keeps the tone playing while a test polls the server.
    tone.left.assign(44'100 * 5, 0.25f);
    tone.right = tone.left;
    return tone;
}

} // namespace

// The route picker and the app's outputs against a sound server of the test's own, with two
// outputs: the default one and a second one the operator can pick.
class TestLinuxAudioRoutePicker : public QObject {
    Q_OBJECT

    std::unique_ptr<PulseAudioTestServer> m_server;
    // Shared with every picker and session the tests make, so they all see one view of the server.
    std::shared_ptr<velk::PulseConnection> m_pulse;

    static bool offers(const velk::LinuxAudioRoutePicker& picker, const QString& id) {
        const auto routes = picker.routes();
        return std::any_of(routes.begin(), routes.end(), [&](const auto& route) { return route.id == id; });
    }

    // The sinks that hold a playing stream, by name.
    QList<QByteArray> sinksPlaying() {
        // pactl's short listings are tab-separated lines whose first field is the index and second
        // the name.
        QMap<QByteArray, QByteArray> names; // index -> name
        const auto sinks =
            m_server->pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
        // A failed pactl call yields empty output, so the map simply stays empty.
        for (const QByteArray& line : sinks.value_or(QByteArray()).split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            // The blank piece after the final newline has only one field and is skipped here.
            if (fields.size() > 1)
                names.insert(fields[0], fields[1]);
        }
        QList<QByteArray> playing;
        const auto inputs =
            m_server->pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
        for (const QByteArray& line : inputs.value_or(QByteArray()).split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            // In the sink-inputs listing the second field is the index of the sink the stream
            // plays on. Each stream adds one entry, so two streams on one sink give two entries,
            // and an unknown index gives an empty name.
            if (fields.size() > 1)
                playing << names.value(fields[1]);
        }
        return playing;
    }

    // Both the connection and Qt Multimedia know the sink `name`.
    bool known(const QByteArray& name) {
        // Requiring both keeps a test from starting before either side has seen a newly loaded
        // sink.
        const auto devices = QMediaDevices::audioOutputs();
        return m_pulse->state().sink(QString::fromLatin1(name)) &&
               std::any_of(devices.begin(), devices.end(),
                           [&](const QAudioDevice& device) { return device.id() == name; });
    }

private slots:
    void initTestCase() {
        // Before the first use of Qt Multimedia, which reads PULSE_SERVER once.
        m_server = std::make_unique<PulseAudioTestServer>();
        QVERIFY(m_server->isValid());
        // pactl returns an empty optional on failure, which fails the check.
        QVERIFY(m_server->pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                 QStringLiteral("sink_name=velk_second"),
                                 QStringLiteral("sink_properties=device.description=Second")}));
        m_pulse = std::make_shared<velk::PulseConnection>();
        QVERIFY(velk::test::waitUntil([&] { return known(defaultSink) && known(second); }));
    }

    void init() {
        // A stream stopped in the previous test may take a moment to leave the server.
        QVERIFY(velk::test::waitUntil([&] { return sinksPlaying().isEmpty(); }));
    }

    void choosesAnOutputForTheAppOnly() {
        velk::LinuxAudioRoutePicker picker(m_pulse);
        QVERIFY(offers(picker, QString::fromLatin1(second)));
        QVERIFY(offers(picker, QString::fromLatin1(defaultSink)));
        QCOMPARE(picker.chosen(), QString());

        // An unknown id leaves the choice as it was, here still empty.
        picker.choose(QStringLiteral("no-such-sink"));
        QCOMPARE(picker.chosen(), QString());

        picker.choose(QString::fromLatin1(second));
        QCOMPARE(picker.chosen(), QString::fromLatin1(second));
        // The system's default output stays where it was.
        const auto standard = m_server->pactl({QStringLiteral("get-default-sink")});
        // The optional must hold before it is dereferenced below.
        QVERIFY(standard);
        QCOMPARE(standard->trimmed(), defaultSink);
    }

    // Only the playback category follows the pick; the loudspeaker (forced, or play-and-record
    // with the default-to-speaker option) is the system's default output, until the category
    // changes.
    void appsSoundGoesWhereItsCategorySays_data() {
        // The default null sink's description, the route name expected in rows where sound stays
        // on the default.
        const QString nullOutput = m_server->sinkDescription();
        QTest::addColumn<AudioCategory>("category");
        QTest::addColumn<bool>("defaultToSpeaker");
        QTest::addColumn<AudioPortOverride>("port");
        QTest::addColumn<bool>("categoryChangedSince");
        QTest::addColumn<QByteArray>("sink");
        QTest::addColumn<QString>("route");
        // Columns, in order: category, defaultToSpeaker, port override, whether the category
        // changes afterwards, expected sink, and expected route name.
        QTest::newRow("playback follows the pick")
            << AudioCategory::playback << false << AudioPortOverride::none << false << second << "Second";
        QTest::newRow("play-and-record stays on the default")
            << AudioCategory::playAndRecord << false << AudioPortOverride::none << false << defaultSink
            << nullOutput;
        QTest::newRow("play-and-record to the speaker")
            << AudioCategory::playAndRecord << true << AudioPortOverride::none << false << defaultSink
            << nullOutput;
        QTest::newRow("loudspeaker forced")
            << AudioCategory::playAndRecord << true << AudioPortOverride::speaker << false << defaultSink
            << nullOutput;
        QTest::newRow("loudspeaker forced in playback")
            << AudioCategory::playback << false << AudioPortOverride::speaker << false << defaultSink
            << nullOutput;
        // The override is set, and then the category goes to ambient and back. Per this row that
        // ends the override, so sound follows the pick again.
        QTest::newRow("a new category ends the override")
            << AudioCategory::playback << false << AudioPortOverride::speaker << true << second << "Second";
    }
    void appsSoundGoesWhereItsCategorySays() {
        QFETCH(AudioCategory, category);
        QFETCH(bool, defaultToSpeaker);
        QFETCH(AudioPortOverride, port);
        QFETCH(bool, categoryChangedSince);
        QFETCH(QByteArray, sink);
        QFETCH(QString, route);
        velk::LinuxAudioRoutePicker picker(m_pulse);
        velk::LinuxAudioSession session(m_pulse, &picker);
        picker.choose(QString::fromLatin1(second));
        // The pick comes first, then the category, then the override, and the expected sink
        // depends on all three.
        session.setCategory(category, defaultToSpeaker);
        session.overrideOutputPort(port);
        if (categoryChangedSince) {
            session.setCategory(AudioCategory::ambient, false);
            session.setCategory(category, defaultToSpeaker);
        }
        // outputSink is where the session sends sound; currentOutputs must report exactly that one
        // route by its description.
        QCOMPARE(session.outputSink(), QString::fromLatin1(sink));
        QCOMPARE(session.currentOutputs().size(), 1);
        QCOMPARE(session.currentOutputs().value(0).name, route);

        auto playback = session.playTone(longTone());
        QVERIFY(playback);
        // Passes only when exactly one stream exists and it sits on the expected sink.
        QVERIFY(velk::test::waitUntil([&] { return sinksPlaying() == QList<QByteArray>{sink}; }));
        // Stopping lets the next test's init find no stream playing.
        playback->stop();
    }

    void loudspeakerIsAnOutputTypedSpeaker() {
        // pactl prints the new module's index, which is kept to unload the sink at the end.
        const std::optional<QByteArray> module =
            m_server->pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                             QStringLiteral("sink_name=velk_speaker"),
                             QStringLiteral("sink_properties='device.description=Speakers "
                                            "device.form_factor=speaker'")});
        // The form factor property marks this sink as a loudspeaker. With the speaker override the
        // session picks it over both the default and the pick, and reports its type as "Speaker".
        QVERIFY(module);
        QVERIFY(velk::test::waitUntil([&] { return known("velk_speaker"); }));
        velk::LinuxAudioRoutePicker picker(m_pulse);
        velk::LinuxAudioSession session(m_pulse, &picker);
        picker.choose(QString::fromLatin1(second));
        session.setCategory(AudioCategory::playAndRecord, true);
        session.overrideOutputPort(AudioPortOverride::speaker);
        QCOMPARE(session.currentOutputs().value(0).name, QStringLiteral("Speakers"));
        QCOMPARE(session.currentOutputs().value(0).type, QStringLiteral("Speaker"));
        auto playback = session.playTone(longTone());
        QVERIFY(playback);
        QVERIFY(velk::test::waitUntil([&] { return sinksPlaying() == QList<QByteArray>{"velk_speaker"}; }));
        playback->stop();

        // Without the override, play-and-record stays on the default output.
        session.setCategory(AudioCategory::playAndRecord, false);
        session.overrideOutputPort(AudioPortOverride::none);
        QCOMPARE(session.outputSink(), QString::fromLatin1(defaultSink));
        // This line is reached only if every check above passed, because a failed QVERIFY returns
        // from the test first.
        QVERIFY(m_server->pactl({QStringLiteral("unload-module"), QString::fromLatin1(module->trimmed())}));
    }

    void moviePlayerPlaysOnTheAppsOutput() {
        QTemporaryDir dir;
        const QString movie = dir.filePath(QStringLiteral("sound.mov"));
        // gst-launch writes a short AAC tone of 220 buffers into a QuickTime file for the player
        // to read.
        velk::test::TestProcess make(
            QStringLiteral("gst-launch-1.0"),
            {QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("num-buffers=220"),
             QStringLiteral("!"), QStringLiteral("audioconvert"), QStringLiteral("!"),
             QStringLiteral("avenc_aac"), QStringLiteral("!"), QStringLiteral("qtmux"), QStringLiteral("!"),
             QStringLiteral("filesink"), QStringLiteral("location=") + movie});
        QVERIFY(make.waitForStarted());
        // gst-launch exits once the file is written, and the wait allows it up to 30 seconds.
        QVERIFY(velk::test::waitUntil([&] { return !make.running(); }, 30'000));
        QVERIFY(QFileInfo(movie).size() > 0);

        velk::LinuxAudioRoutePicker picker(m_pulse);
        velk::LinuxAudioSession session(m_pulse, &picker);
        picker.choose(QString::fromLatin1(second));
        session.setCategory(AudioCategory::playback, false);
        // The player comes from the session, so it should play on the output the session chose,
        // here the pick.
        const std::unique_ptr<velk::MoviePlayer> player = session.makeMoviePlayer();
        player->play(QUrl::fromLocalFile(movie));
        // The longer wait leaves time for the player to open and decode the file before a stream
        // appears.
        QVERIFY(velk::test::waitUntil([&] { return sinksPlaying() == QList<QByteArray>{second}; }, 20'000));
        player->stop();
    }
};

VELK_TEST_MAIN(TestLinuxAudioRoutePicker)
#include "TestLinuxAudioRoutePicker.moc"
