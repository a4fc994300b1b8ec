/*
 * Checks the sound meter and the audio helpers around it against a fake audio session held by
 * TestEnvironment. The test pushes capture buffers or ready-made levels into the fake, the meter
 * turns each buffer into one dBFS level, and the assertions read levels, readings, status text and
 * the recording file back. Levels the meter posts from the capture side only land when queued
 * meta-call events are delivered, so most tests call runPosted before looking at samples. Other
 * cases drive the fake directly to check input and data-source choice, failure reasons, tone
 * buffers and the tone generator, microphone permission and the output route text.
 */
#include "audio/MicPermission.h"
#include "audio/OutputRoute.h"
#include "audio/SoundMeter.h"
#include "audio/ToneGenerator.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <cmath>
#include <limits>
#include <numbers>
#include <sndfile.h>
#include <vector>

using velk::AudioDataSource;
using velk::AudioInput;
using velk::AudioOutput;
using velk::MicOrientation;
using velk::SoundMeter;
using velk::TestEnvironment;
using velk::ToneGenerator;

// QTest data columns and QFETCH need these types registered with the meta-type system; the End
// enum is fetched in captureThatEndsByItselfGivesTheReason.
Q_DECLARE_METATYPE(std::vector<float>)
Q_DECLARE_METATYPE(velk::AudioCapture::End)

namespace {

// Delivers queued meta-call events now, without running an event loop, so work the meter posts
// from the capture side reaches the meter before the next check.
// levelsArriveOnTheMainThreadInOrder shows that samples stay empty until this runs.
void runPosted() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// The third field marks the input as built in, which lets start choose one of its data sources by
// orientation. Its id "mic" is what startPicksTheDataSourceFacingTheWantedWay expects as the
// preferred input.
AudioInput builtInMic(QList<AudioDataSource> sources) {
    return AudioInput{QStringLiteral("mic"), QStringLiteral("iPhone Microphone"), true, std::move(sources)};
}

// The id is the name in lower case and the display name is kept as given. So source("Front", ...)
// has id "front", which is expected as the preferred data source, while start reports "Front".
AudioDataSource source(const char* name, std::optional<MicOrientation> orientation) {
    return AudioDataSource{QString::fromLatin1(name).toLower(), QString::fromLatin1(name), orientation};
}

// The temporary directory is dereferenced without a check, so this is only called while the fake
// storage still has one. The result is the path the meter writes and playRecording opens.
QString recordingPath(TestEnvironment& t) {
    return QDir(*t.fake.storage.temporaryDirectory()).filePath(QString::fromLatin1(velk::recordingFileName));
}

// Frames and channels of a sound file, or none when libsndfile cannot read it.
std::optional<SF_INFO> soundFileInfo(const QString& path) {
    // libsndfile expects a zeroed SF_INFO for reading, with format 0 for any non-raw file. sf_open
    // fills in frames, rate, channels and format, and those values stay valid after the file is
    // closed below.
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    sf_close(file);
    return info;
}

} // namespace

// Each private slot is one QtTest case. A slot ending in _data fills the rows that the slot of the
// same name without the suffix fetches, one row at a time.
class TestSoundMeter : public QObject {
    Q_OBJECT

private slots:
    void levelOfABlock_data();
    void levelOfABlock();
    void readingSummarisesTheLevelsAfterK_data();
    void readingSummarisesTheLevelsAfterK();
    void levelsArriveOnTheMainThreadInOrder();
    void startWithoutOrientationUsesTheDefaultInput();
    void startPicksTheDataSourceFacingTheWantedWay();
    void missingOrientationNamesWhatThePhoneExposes_data();
    void missingOrientationNamesWhatThePhoneExposes();
    void failedStartsLeaveTheMeterIdleWithTheReason();
    void captureThatEndsByItselfGivesTheReason_data();
    void captureThatEndsByItselfGivesTheReason();
    void stopClosesTheRecordingAndThenOffersIt();
    void newStartReplacesTheRecording();
    void withoutARecordingFileCaptureGoesOnButOffersNothing();
    void stopOnANeverStartedMeterChangesNothing();
    void playRecordingPlaysTheFileOnTheLoudspeaker();
    void toneBufferFramesAndChannels_data();
    void toneBufferFramesAndChannels();
    void toneGeneratorCutsOffItsEarlierTone();
    void sharedToneIsOnePerApp();
    void requestMicAnswersWhatTheSystemSays();
    void routeTextNamesEveryOutput_data();
    void routeTextNamesEveryOutput();
};

void TestSoundMeter::levelOfABlock_data() {
    QTest::addColumn<std::vector<float>>("samples");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("level");

    constexpr float inf = std::numeric_limits<float>::infinity();
    std::vector<float> sine(2048);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = float(std::sin(2 * std::numbers::pi * double(i) * 16 / 2048));
    // Channel 1 is loud: only channel 0 counts.
    std::vector<float> stereo;
    // Interleaved frames: each pair is channel 0 then channel 1. Channel 0 alternates −0.5 and 0.5
    // (RMS 0.5), while channel 1 stays at 1.0, which would read 0 dB if it counted.
    for (int i = 0; i < 2048; ++i)
        stereo.insert(stereo.end(), {i % 2 ? 0.5f : -0.5f, 1.0f});

    QTest::newRow("silence") << std::vector<float>(2048, 0.0f) << 1 << -120.0;
    QTest::newRow("no frames") << std::vector<float>{} << 1 << -120.0;
    QTest::newRow("full-scale sine") << sine << 1 << -3.0103;
    QTest::newRow("constant 0.5") << std::vector<float>(2048, 0.5f) << 1 << -6.0206;
    QTest::newRow("alternating 0.5 on channel 0 of two") << stereo << 2 << -6.0206;
    // One infinite or NaN sample among 2047 ordinary ones sends the whole block to the floor, not
    // just that sample.
    std::vector<float> withInf(2048, 0.5f);
    withInf[7] = inf;
    QTest::newRow("inf sample") << withInf << 1 << -120.0;
    std::vector<float> withNan(2048, 0.5f);
    withNan[7] = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("NaN sample") << withNan << 1 << -120.0;
    // Squares overflow single precision.
    QTest::newRow("huge samples") << std::vector<float>(2048, 1e30f) << 1 << -120.0;
}

void TestSoundMeter::levelOfABlock() {
    QFETCH(std::vector<float>, samples);
    QFETCH(int, channels);
    QFETCH(double, level);
    // blockLevel takes a frame count, not a sample count: 4096 interleaved stereo floats divided
    // by 2 channels give 2048 frames. The 0.001 dB tolerance covers rounding in the expected
    // values, and the failure message prints the level actually returned.
    const double got = velk::blockLevel(samples.data(), qsizetype(samples.size()) / channels, channels);
    QVERIFY2(std::abs(got - level) < 0.001, qPrintable(QString::number(got)));
}

// reading(k) skips the first k levels and summarises the rest. Peak is the highest level. Average
// is the mean of the powers, converted back to dB, so −40, −60 and −45 give 10·log10((1e−4 + 1e−6
// + 3.162e−5)/3) = −43.545 rather than the arithmetic −48.3. Rows with fewer than three levels
// left after k give no reading at all.
void TestSoundMeter::readingSummarisesTheLevelsAfterK_data() {
    QTest::addColumn<QList<double>>("levels");
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("some");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("average");
    QTest::addColumn<double>("floor");
    QTest::addColumn<int>("count");

    QTest::newRow("three levels") << QList<double>{-40, -60, -45} << 0 << true << -40.0 << -43.545 << -60.0
                                  << 3;
    // k = 2 skips the two leading 0 dB levels, so this row must match the three-level row exactly.
    QTest::newRow("after k") << QList<double>{0, 0, -40, -60, -45} << 2 << true << -40.0 << -43.545 << -60.0
                             << 3;
    // k = 1 leaves two levels, one short of the three a reading needs.
    QTest::newRow("two left") << QList<double>{-40, -60, -45} << 1 << false << 0.0 << 0.0 << 0.0 << 0;
    QTest::newRow("k at the end") << QList<double>{-40, -60, -45} << 3 << false << 0.0 << 0.0 << 0.0 << 0;
    QTest::newRow("k beyond") << QList<double>{-40, -60, -45} << 9 << false << 0.0 << 0.0 << 0.0 << 0;
    QTest::newRow("none") << QList<double>{} << 0 << false << 0.0 << 0.0 << 0.0 << 0;
    // Ten levels: the floor is the second lowest.
    QTest::newRow("ten levels") << QList<double>{-10, -20, -30, -40, -50, -60, -70, -80, -90, -100} << 0
                                << true << -10.0 << -19.542 << -90.0 << 10;
    // With nine levels the floor is the lowest one, −90, where ten levels gave the second lowest.
    // The average is the mean power 0.111111111/9 = 0.0123457, that is −19.085 dB, against
    // 0.0111111 and −19.542 dB for ten levels.
    QTest::newRow("nine levels") << QList<double>{-10, -20, -30, -40, -50, -60, -70, -80, -90} << 0 << true
                                 << -10.0 << -19.085 << -90.0 << 9;
}

void TestSoundMeter::readingSummarisesTheLevelsAfterK() {
    QFETCH(QList<double>, levels);
    QFETCH(int, k);
    QFETCH(bool, some);
    TestEnvironment t;
    SoundMeter meter(t.env);
    QVERIFY(meter.start(std::nullopt, false));
    for (double level : levels) {
        // Exact levels: one frame of the amplitude.
        const float amplitude = float(std::pow(10.0, level / 20.0));
        // An amplitude of 10^(level/20) reads back as exactly that level: −40 dB gives 0.01, and
        // 20·log10(0.01) = −40. So each one-frame buffer yields one known level.
        t.fake.audio.pushBuffer({amplitude}, 1);
    }
    // Every pushed buffer posts its level. Until these are delivered, samples() is empty and the
    // size check below would fail.
    runPosted();
    QCOMPARE(meter.samples().size(), levels.size());
    const std::optional<SoundMeter::Reading> reading = meter.reading(k);
    // Rows that expect no reading leave the summary columns at zero, and those columns are not
    // compared.
    QCOMPARE(reading.has_value(), some);
    if (!some)
        return;
    QFETCH(double, peak);
    QFETCH(double, average);
    QFETCH(double, floor);
    QFETCH(int, count);
    QVERIFY(std::abs(reading->peak - peak) < 0.001);
    // Peak and floor equal input levels, while the average goes through a power sum. It therefore
    // gets a looser 0.01 dB tolerance and prints its value on failure.
    QVERIFY2(std::abs(reading->average - average) < 0.01, qPrintable(QString::number(reading->average)));
    QVERIFY(std::abs(reading->floor - floor) < 0.001);
    QCOMPARE(reading->count, count);
}

// liveDb starts at the −120 dB floor, and liveDbChanged fires once for each level the meter takes
// in.
void TestSoundMeter::levelsArriveOnTheMainThreadInOrder() {
    TestEnvironment t;
    SoundMeter meter(t.env);
    QSignalSpy live(&meter, &SoundMeter::liveDbChanged);
    QCOMPARE(meter.liveDb(), -120.0);
    QVERIFY(meter.start(std::nullopt, false));
    QCOMPARE(t.fake.audio.capturing(), true);

    // Posted, not set from the tap's call.
    t.fake.audio.pushBuffer(std::vector<float>(2048, 0.5f), 1);
    // The buffer's level was posted rather than set during pushBuffer, so nothing is visible until
    // runPosted delivers it.
    QVERIFY(meter.samples().isEmpty());
    runPosted();
    QCOMPARE(meter.samples().size(), 1);

    // pushLevels shows its levels at once, with no runPosted. Samples go from 1 to 3 in order,
    // liveDb follows the last one (−60), and the spy has counted all three changes.
    t.fake.audio.pushLevels({-40, -60});
    QCOMPARE(meter.samples().size(), 3);
    QVERIFY(std::abs(meter.samples()[1] + 40) < 0.001);
    QVERIFY(std::abs(meter.liveDb() + 60) < 0.001);
    QCOMPARE(live.size(), 3);
}

void TestSoundMeter::startWithoutOrientationUsesTheDefaultInput() {
    TestEnvironment t;
    auto& audio = t.fake.audio;
    audio.inputs = QList<AudioInput>{builtInMic({source("Bottom", MicOrientation::bottom)})};
    SoundMeter meter(t.env);
    QSignalSpy running(&meter, &SoundMeter::runningChanged);

    // On success, start returns a description of the input it used; on failure it returns nothing,
    // and value_or turns that into an empty string so the comparison reports it. The second
    // argument shows up as the session's defaultToSpeaker, and with no orientation wanted, no
    // preferred input is set.
    QCOMPARE(meter.start(std::nullopt, true).value_or(QString()), QStringLiteral("default microphone"));
    QCOMPARE(meter.running(), true);
    QCOMPARE(running.size(), 1);
    QCOMPARE(audio.category, velk::AudioCategory::playAndRecord);
    QCOMPARE(audio.defaultToSpeaker, true);
    QCOMPARE(audio.active, true);
    QVERIFY(audio.preferredInput.isEmpty());

    // No built-in microphone among the inputs, or no list at all: the default input.
    for (const std::optional<QList<AudioInput>>& inputs :
         {std::optional(QList<AudioInput>{}), std::optional<QList<AudioInput>>()}) {
        // The meter is already running here. A second start on it still succeeds and leaves it
        // running, this time with defaultToSpeaker off.
        audio.inputs = inputs;
        QCOMPARE(meter.start(MicOrientation::back, false).value_or(QString()),
                 QStringLiteral("default microphone"));
        QCOMPARE(audio.defaultToSpeaker, false);
        QCOMPARE(meter.running(), true);
    }
}

void TestSoundMeter::startPicksTheDataSourceFacingTheWantedWay() {
    TestEnvironment t;
    auto& audio = t.fake.audio;
    // The wired headset comes first but is not built in, and two data sources face front. The
    // choice is the built-in input and its first front source, so "Front" and not "Front 2".
    audio.inputs = QList<AudioInput>{
        AudioInput{
            QStringLiteral("wired"), QStringLiteral("Headset"), false, {source("Headset", std::nullopt)}},
        builtInMic({source("Bottom", MicOrientation::bottom), source("Front", MicOrientation::front),
                    source("Front 2", MicOrientation::front)})};
    SoundMeter meter(t.env);
    QCOMPARE(meter.start(MicOrientation::front, false).value_or(QString()), QStringLiteral("Front"));
    QCOMPARE(audio.preferredInput, QStringLiteral("mic"));
    QCOMPARE(audio.preferredDataSource, QStringLiteral("front"));
    // A successful start leaves no status text.
    QVERIFY(meter.statusText().isEmpty());
}

// The message names, in order, only the data sources that carry an orientation. "Unnamed" has none
// and is left out, and an input without data sources reads "none".
void TestSoundMeter::missingOrientationNamesWhatThePhoneExposes_data() {
    QTest::addColumn<QList<AudioDataSource>>("sources");
    QTest::addColumn<QString>("text");
    QTest::newRow("bottom and front")
        << QList<AudioDataSource>{source("Bottom", MicOrientation::bottom), source("Unnamed", std::nullopt),
                                  source("Front", MicOrientation::front)}
        << QStringLiteral("This phone does not expose a 'Back' microphone (it exposes: Bottom, Front).");
    QTest::newRow("no data source") << QList<AudioDataSource>{}
                                    << QStringLiteral(
                                           "This phone does not expose a 'Back' microphone (it exposes: "
                                           "none).");
}

void TestSoundMeter::missingOrientationNamesWhatThePhoneExposes() {
    QFETCH(QList<AudioDataSource>, sources);
    QFETCH(QString, text);
    TestEnvironment t;
    t.fake.audio.inputs = QList<AudioInput>{builtInMic(sources)};
    SoundMeter meter(t.env);
    // The missing orientation is found before any capture is made: capturesMade stays 0 and the
    // meter stays idle.
    QVERIFY(!meter.start(MicOrientation::back, false));
    QCOMPARE(meter.statusText(), text);
    QCOMPARE(meter.running(), false);
    QCOMPARE(t.fake.audio.capturesMade, 0);
}

void TestSoundMeter::failedStartsLeaveTheMeterIdleWithTheReason() {
    TestEnvironment t;
    auto& audio = t.fake.audio;
    SoundMeter meter(t.env);

    // An input format of zero rate and zero channels is refused with the missing-microphone text.
    audio.inputFormat = {0, 0};
    QVERIFY(!meter.start(std::nullopt, false));
    QCOMPARE(meter.statusText(), QStringLiteral("No microphone input available."));
    QCOMPARE(meter.running(), false);

    audio.inputFormat = {48'000, 1};
    // When a capture fails to start, its error follows a fixed prefix in the status text, and the
    // meter must not be left capturing.
    audio.captureStartError = QStringLiteral("The device is busy.");
    QVERIFY(!meter.start(std::nullopt, false));
    QCOMPARE(meter.statusText(), QStringLiteral("Could not start the microphone: The device is busy."));
    QCOMPARE(meter.running(), false);
    QCOMPARE(audio.capturing(), false);

    // A sound server not reached is no missing microphone.
    audio.captureStartError.reset();
    // With the fake reporting its devices as not known, start fails with the server text instead
    // of blaming the microphone.
    audio.known = false;
    QVERIFY(!meter.start(std::nullopt, false));
    QCOMPARE(meter.statusText(), QStringLiteral("The sound server is not answering."));
    // Three failed starts but only two captures counted, so one of these failures is turned away
    // before a capture is made.
    QCOMPARE(audio.capturesMade, 2);

    // A later success shows no earlier reason.
    audio.known = true;
    QVERIFY(meter.start(std::nullopt, false));
    // A successful start clears statusText; it is not only replaced by a later failure.
    QCOMPARE(meter.statusText(), QString());
}

// Each way a running capture can end maps to its own text. Losing the input reads the same as
// starting with no input.
void TestSoundMeter::captureThatEndsByItselfGivesTheReason_data() {
    QTest::addColumn<velk::AudioCapture::End>("end");
    QTest::addColumn<QString>("reason");
    QTest::newRow("sound server stopped")
        << velk::AudioCapture::End::serverStopped << QStringLiteral("The sound server stopped.");
    QTest::newRow("sound server hung") << velk::AudioCapture::End::serverNotAnswering
                                       << QStringLiteral("The sound server is not answering.");
    QTest::newRow("input removed") << velk::AudioCapture::End::inputLost
                                   << QStringLiteral("No microphone input available.");
}

void TestSoundMeter::captureThatEndsByItselfGivesTheReason() {
    QFETCH(velk::AudioCapture::End, end);
    QFETCH(QString, reason);
    TestEnvironment t;
    auto& audio = t.fake.audio;
    SoundMeter meter(t.env);
    QVERIFY(meter.start(std::nullopt, false));
    // Levels are pushed first so the capture is mid-run when it ends. The spy is created after
    // them so it counts only the change the end causes.
    audio.pushLevels({-20, -20});
    QSignalSpy status(&meter, &SoundMeter::statusTextChanged);
    audio.endCapture(end);
    // interrupted() reports that the capture ended by itself, and statusTextChanged fires exactly
    // once for it.
    QVERIFY(meter.interrupted());
    QCOMPARE(meter.statusText(), reason);
    QCOMPARE(status.size(), 1);
    // The run that started it stops it, as any other.
    QCOMPARE(meter.running(), true);
    meter.stop();
    QCOMPARE(meter.running(), false);

    // A new start is a new measurement, with no reason of the one before.
    QVERIFY(meter.start(std::nullopt, false));
    // start clears interrupted() and the status text together.
    QVERIFY(!meter.interrupted());
    QCOMPARE(meter.statusText(), QString());
}

void TestSoundMeter::stopClosesTheRecordingAndThenOffersIt() {
    TestEnvironment t;
    auto& audio = t.fake.audio;
    // A 44.1 kHz stereo input: the recording file must take its rate and channel count from the
    // input format.
    audio.inputFormat = {44'100, 2};
    SoundMeter meter(t.env);
    QVERIFY(meter.start(std::nullopt, false));
    std::vector<float> stereo(2 * 2048, 0.25f);
    // Each buffer is 2048 frames of 2 channels, so the two pushes write the 4096 frames the file
    // check below expects.
    audio.pushBuffer(stereo, 2);
    audio.pushBuffer(stereo, 2);

    // stop comes before any runPosted, so the levels and the recording flag are still queued at
    // this point.
    meter.stop();
    QCOMPARE(meter.running(), false);
    QCOMPARE(audio.capturing(), false);
    QCOMPARE(meter.hasRecording(), false); // set by a posted work item
    runPosted();
    QCOMPARE(meter.hasRecording(), true);
    QCOMPARE(meter.samples().size(), 2); // levels posted before the stop still arrive

    const std::optional<SF_INFO> info = soundFileInfo(recordingPath(t));
    QVERIFY(info);
    // The recording is a CAF file with the input's rate and channels and every pushed frame.
    QCOMPARE(info->format & SF_FORMAT_TYPEMASK, SF_FORMAT_CAF);
    QCOMPARE(info->samplerate, 44'100);
    QCOMPARE(info->channels, 2);
    QCOMPARE(info->frames, 4096);
}

void TestSoundMeter::newStartReplacesTheRecording() {
    TestEnvironment t;
    auto& audio = t.fake.audio;
    // Both meters write to the same recording path, so the second one's start acts on the file the
    // first one left.
    SoundMeter first(t.env);
    SoundMeter second(t.env);
    QVERIFY(first.start(std::nullopt, false));
    audio.pushLevels({-20, -20, -20});
    first.stop();
    runPosted();
    // Three pushed levels left 3 × 2048 frames, so each pushed level writes one 2048-frame block
    // to the file.
    QCOMPARE(soundFileInfo(recordingPath(t))->frames, 3 * 2048);

    // Another meter's start replaces the file; a restart of this one stops it first.
    QVERIFY(second.start(std::nullopt, false));
    // The new start truncates the file to zero frames and begins with an empty list of samples.
    QCOMPARE(soundFileInfo(recordingPath(t))->frames, 0);
    QVERIFY(second.samples().isEmpty());
    audio.pushLevel(-30);
    // Restarting the running meter drops the level pushed before the restart, from both samples
    // and the file. After the stop, only the later level's 2048 frames remain.
    QVERIFY(second.start(std::nullopt, false));
    QVERIFY(second.samples().isEmpty());
    audio.pushLevel(-30);
    second.stop();
    runPosted();
    QCOMPARE(soundFileInfo(recordingPath(t))->frames, 2048);
}

void TestSoundMeter::withoutARecordingFileCaptureGoesOnButOffersNothing() {
    TestEnvironment t;
    // With no temporary directory there is nowhere to write, yet the meter must still start and
    // count levels.
    t.fake.storage.directoryAvailable = false;
    SoundMeter meter(t.env);
    QVERIFY(meter.start(std::nullopt, false));
    t.fake.audio.pushLevels({-20, -25});
    QCOMPARE(meter.samples().size(), 2);
    meter.stop();
    runPosted();
    // Even after the queued work is delivered, no recording is offered.
    QCOMPARE(meter.hasRecording(), false);
}

void TestSoundMeter::stopOnANeverStartedMeterChangesNothing() {
    TestEnvironment t;
    SoundMeter meter(t.env);
    QSignalSpy running(&meter, &SoundMeter::runningChanged);
    QSignalSpy recording(&meter, &SoundMeter::hasRecordingChanged);
    // runPosted is called so that any work a stop might post is delivered before the test checks
    // that nothing changed.
    meter.stop();
    runPosted();
    QCOMPARE(meter.running(), false);
    QCOMPARE(meter.hasRecording(), false);
    QCOMPARE(meter.liveDb(), -120.0);
    QVERIFY(meter.statusText().isEmpty());
    QCOMPARE(running.size(), 0);
    QCOMPARE(recording.size(), 0);
    // The session category was never set, so stop on an idle meter does not touch the audio
    // session.
    QVERIFY(!t.fake.audio.category);
}

void TestSoundMeter::playRecordingPlaysTheFileOnTheLoudspeaker() {
    TestEnvironment t;
    auto& audio = t.fake.audio;
    SoundMeter meter(t.env);
    // No recording exists yet, and playRecording does not check for one. It sets the session up
    // for loudspeaker playback and opens a player at the recording path at full volume.
    meter.playRecording();
    QCOMPARE(audio.category, velk::AudioCategory::playAndRecord);
    QCOMPARE(audio.defaultToSpeaker, true);
    QCOMPARE(audio.portOverride, velk::AudioPortOverride::speaker);
    QCOMPARE(audio.files().size(), std::size_t(1));
    QCOMPARE(audio.files()[0]->path, recordingPath(t));
    QCOMPARE(audio.files()[0]->volume, 1.0f);

    // The next play-back replaces the player; none without a temporary directory.
    meter.playRecording();
    // The first player is stopped when the second one is made.
    QCOMPARE(audio.files()[0]->stopped, true);
    t.fake.storage.directoryAvailable = false;
    // Without a temporary directory no third player is made, so the list stays at two, yet the
    // second player is still stopped.
    meter.playRecording();
    QCOMPARE(audio.files().size(), std::size_t(2));
    QCOMPARE(audio.files()[1]->stopped, true);
}

// Frames are seconds × 44,100, cut down to a whole number: 1.8 s gives 79,380, and 0.00002 s gives
// 0.882, which truncates to 0 rather than rounding to 1. A pan of −1 keeps only the left channel
// and 1 only the right. ±0.5 still keeps both channels, while 0.51 drops the left one. Zero and
// NaN durations give an empty buffer.
void TestSoundMeter::toneBufferFramesAndChannels_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<float>("pan");
    QTest::addColumn<qsizetype>("frames");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");
    QTest::newRow("1.8 s left") << 1.8 << -1.0f << qsizetype(79'380) << true << false;
    QTest::newRow("2 s both") << 2.0 << 0.0f << qsizetype(88'200) << true << true;
    QTest::newRow("2.5 s right") << 2.5 << 1.0f << qsizetype(110'250) << false << true;
    QTest::newRow("pan -0.5 both") << 0.1 << -0.5f << qsizetype(4'410) << true << true;
    QTest::newRow("pan 0.5 both") << 0.1 << 0.5f << qsizetype(4'410) << true << true;
    QTest::newRow("pan 0.51 right") << 0.1 << 0.51f << qsizetype(4'410) << false << true;
    QTest::newRow("shorter than a frame") << 0.00002 << 0.0f << qsizetype(0) << false << false;
    QTest::newRow("zero") << 0.0 << 0.0f << qsizetype(0) << false << false;
    QTest::newRow("NaN") << std::nan("") << 0.0f << qsizetype(0) << false << false;
}

void TestSoundMeter::toneBufferFramesAndChannels() {
    QFETCH(double, seconds);
    QFETCH(float, pan);
    QFETCH(qsizetype, frames);
    QFETCH(bool, left);
    QFETCH(bool, right);
    const velk::StereoBuffer buffer = velk::toneBuffer(seconds, pan);
    QCOMPARE(buffer.sampleRate, 44'100);
    QCOMPARE(buffer.frames(), frames);
    // The right channel is sized to the full frame count even when silent, so a silent channel
    // holds zeros rather than being empty.
    QCOMPARE(qsizetype(buffer.right.size()), frames);
    float leftPeak = 0;
    float rightPeak = 0;
    for (qsizetype i = 0; i < frames; ++i) {
        // The expected wave is a 440 Hz sine at 0.9 amplitude with no fade, compared exactly. A
        // sounding channel is not scaled down by the pan.
        const float v = float(std::sin(double(i) * 2 * std::numbers::pi * 440 / 44'100)) * 0.9f;
        QCOMPARE(buffer.left[i], left ? v : 0.0f);
        QCOMPARE(buffer.right[i], right ? v : 0.0f);
        leftPeak = std::max(leftPeak, buffer.left[i]);
        rightPeak = std::max(rightPeak, buffer.right[i]);
    }
    // One 440 Hz cycle takes about 100 frames at 44,100 Hz, so only longer buffers are sure to
    // reach a crest above 0.89.
    if (frames > 100) {
        QCOMPARE(leftPeak > 0.89f, left);
        QCOMPARE(rightPeak > 0.89f, right);
    }
}

void TestSoundMeter::toneGeneratorCutsOffItsEarlierTone() {
    TestEnvironment t;
    auto& audio = t.fake.audio;
    // The generator plays through the platform audio that the fake session records. Each tone it
    // starts is appended to tones() with a stopped flag.
    ToneGenerator tone(*t.env.platform.audio);
    tone.play(2.5, 0);
    QVERIFY(tone.sounding());
    // A new play stops the tone before it: the first is marked stopped, and only the new 1.8 s
    // left tone is live.
    tone.play(1.8, -1);
    QCOMPARE(audio.tones().size(), std::size_t(2));
    QCOMPARE(audio.tones()[0]->stopped, true);
    QCOMPARE(audio.tones()[1]->stopped, false);
    QCOMPARE(audio.tones()[1]->tone.frames(), qsizetype(79'380));

    // Too short to hold a frame: the old tone stops and nothing plays.
    tone.play(0.00001, 0);
    QCOMPARE(audio.tones().size(), std::size_t(2));
    QCOMPARE(audio.tones()[1]->stopped, true);
    QVERIFY(!tone.sounding());

    // An engine that does not start keeps nothing.
    audio.toneFails = true;
    // With the fake engine failing, play keeps no tone and sounding() stays false.
    tone.play(2, 0);
    QVERIFY(!tone.sounding());
    audio.toneFails = false;
    tone.play(2, 0);
    // stop ends the last started tone and clears sounding().
    tone.stop();
    QVERIFY(!tone.sounding());
    QCOMPARE(audio.tones().back()->stopped, true);
}

void TestSoundMeter::sharedToneIsOnePerApp() {
    TestEnvironment t;
    // sharedTone hands out the same generator on every call with this environment, so a tone
    // started through one reference is cut off by a play through another.
    ToneGenerator& headphones = velk::sharedTone(t.env);
    QCOMPARE(&velk::sharedTone(t.env), &headphones);
    headphones.play(2, 0);
    velk::sharedTone(t.env).play(2, 0);
    QCOMPARE(t.fake.audio.tones()[0]->stopped, true);
}

void TestSoundMeter::requestMicAnswersWhatTheSystemSays() {
    TestEnvironment t;
    auto& audio = t.fake.audio;
    // requestMic resolves to whatever the fake reports as the permission, and waitFor runs the
    // task to completion here.
    for (bool granted : {true, false}) {
        audio.permission = granted;
        QCOMPARE(QCoro::waitFor(velk::requestMic(t.env)), granted);
    }

    // A pending prompt resumes the caller once, with the answer.
    audio.holdPermission = true;
    std::optional<bool> answer;
    int answers = 0;
    auto ask = [&]() -> QCoro::Task<> {
        answer = co_await velk::requestMic(t.env);
        ++answers;
    };
    // The QCoro task starts running at once and stops at the pending request, so no answer exists
    // yet.
    ask();
    QVERIFY(!answer);
    audio.answerPermission(false);
    QCOMPARE(answer, false);
    // A second answer to the same request resumes nothing: answers stays at 1, and the first
    // answer, false, stands.
    audio.answerPermission(true);
    QCOMPARE(answers, 1);
    // Two requests from the loop plus the held one.
    QCOMPARE(audio.permissionRequests, 3);
}

// Each output is written as its first field followed by its second in brackets, with outputs
// joined by a comma and a space. No outputs gives an empty string.
void TestSoundMeter::routeTextNamesEveryOutput_data() {
    QTest::addColumn<QList<AudioOutput>>("outputs");
    QTest::addColumn<QString>("text");
    QTest::newRow("loudspeaker") << QList<AudioOutput>{{QStringLiteral("Speaker"), QStringLiteral("Speaker")}}
                                 << QStringLiteral("Speaker (Speaker)");
    QTest::newRow("two outputs") << QList<AudioOutput>{{QStringLiteral("Speaker"), QStringLiteral("Speaker")},
                                                       {QStringLiteral("TV"), QStringLiteral("HDMI")}}
                                 << QStringLiteral("Speaker (Speaker), TV (HDMI)");
    QTest::newRow("no output") << QList<AudioOutput>{} << QString();
}

void TestSoundMeter::routeTextNamesEveryOutput() {
    QFETCH(QList<AudioOutput>, outputs);
    QFETCH(QString, text);
    TestEnvironment t;
    t.fake.audio.outputs = outputs;
    QCOMPARE(velk::outputRouteDescription(t.env), text);
}

// The test class is declared in this .cpp file, so its moc output is included below for Q_OBJECT
// to link.
VELK_TEST_MAIN(TestSoundMeter)
#include "TestSoundMeter.moc"
