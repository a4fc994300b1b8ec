/*
 * Checks the five-second video screen of catalogue test 21. It runs against a fake camera session,
 * a fake audio session and a real movie player whose sound goes to the test's own PulseAudio
 * server. One movie is made with gst-launch-1.0 before any test runs and handed to each new
 * session as the bytes a recording produces. A recording starts on a button press, once microphone
 * permission is answered. It ends when the fake clock moves 5000 ms, and the finished movie then
 * plays and marks the test. Other tests cover failures, missing parts, refused permission, and
 * minimising or leaving the screen.
 */
#include "camera/CamHeader.h"
#include "camera/CamLab.h"
#include "camera/VideoScreen.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "platform/MoviePlayer.h"
#include "results/Catalogue.h"
#include "results/ResultStore.h"
#include "support/PulseAudioTestServer.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Theme.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

using velk::TestStatus;

namespace {

// Expected button texts while idle and while recording.
const QString idleLabel = QStringLiteral("Record 5 s video with sound");
const QString recordingLabel = QStringLiteral("Recording\u2026 (5 s) speak now");

// A two-second QuickTime movie with H.264 picture and AAC sound, as the camera writes them.
std::optional<QByteArray> makeMovie(const QString& path) {
    // Picture and sound each enter the muxer named mux; "mux." links the audio branch to it.
    // Thirty frames at 15 frames per second give the picture its two seconds.
    QProcess gst;
    gst.start(QStringLiteral("gst-launch-1.0"), {"-q",
                                                 "videotestsrc",
                                                 "num-buffers=30",
                                                 "!",
                                                 "video/x-raw,width=160,height=120,framerate=15/1",
                                                 "!",
                                                 "x264enc",
                                                 "!",
                                                 "h264parse",
                                                 "!",
                                                 "qtmux",
                                                 "name=mux",
                                                 "!",
                                                 "filesink",
                                                 "location=" + path,
                                                 "audiotestsrc",
                                                 "num-buffers=86",
                                                 "!",
                                                 "audioconvert",
                                                 "!",
                                                 "avenc_aac",
                                                 "!",
                                                 "mux."});
    // After a minute without exit the process is killed and waited for again, so it is reaped
    // before giving up.
    if (!gst.waitForFinished(60'000)) {
        gst.kill();
        gst.waitForFinished();
        return std::nullopt;
    }
    QFile file(path);
    // A non-zero exit or an unreadable file also counts as failure, so the caller's check gets no
    // movie.
    if (gst.exitCode() != 0 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

class TestVideoScreen : public QObject {
    Q_OBJECT

    // The player's sound goes to a null sink of a server of the test's own.
    std::unique_ptr<velk::test::PulseAudioTestServer> m_pulse;
    // Holds the movie file, and is removed only when the test object goes away.
    QTemporaryDir m_dir;
    QByteArray m_movie;
    std::unique_ptr<velk::TestEnvironment> m_t;

    velk::FakeCameraBackend& backend() { return m_t->fake.camera; }
    // Dereferences the session created last, so it must be called after show().
    velk::FakeCameraSession& session() { return *backend().lastSession; }
    velk::FakeAudioSession& audio() { return m_t->fake.audio; }

    std::unique_ptr<velk::VideoScreen> show() {
        auto screen = std::make_unique<velk::VideoScreen>(m_t->env, *velk::catalogueTest(21));
        screen->resize(390, 844);
        screen->show();
        velk::test::settle();
        // The movie bytes are set after settle, when show() has already created the session, so
        // every recording on this screen yields the test movie.
        session().movieData = m_movie;
        return screen;
    }

    // Presses the button and lets the engine end the recording five seconds later.
    void recordOnce(velk::VideoScreen& screen) {
        screen.recordButton()->click();
        velk::test::settle();
        // A QVERIFY failure here returns from this helper only, so the calling test goes on and
        // fails on its own checks.
        QVERIFY(screen.cam().recording());
        // Moving 5000 ms matches the five-second recording, since the clock does not advance by
        // itself.
        m_t->fake.clock.advance(5000);
        velk::test::settle();
    }

    static bool playing(const velk::MoviePlayer* player) {
        // Playback must have moved past position 0, so a player set to playing that has not yet
        // output anything does not count.
        return player && player->state() == velk::MoviePlayer::State::playing && player->position() > 0;
    }

private slots:
    void initTestCase() {
        m_pulse = std::make_unique<velk::test::PulseAudioTestServer>();
        // The sound server must exist before any movie player is made.
        QVERIFY(m_pulse->isValid());
        const std::optional<QByteArray> movie = makeMovie(m_dir.filePath("movie.mov"));
        QVERIFY2(movie, "gst-launch-1.0 could not make the test movie");
        m_movie = *movie;
    }
    void init() {
        m_t = std::make_unique<velk::TestEnvironment>();
        m_t->fake.clock.setAutoAdvance(false);
        // Every test starts with the phone's cameras, except where a test rebuilds the
        // environment.
        backend().addPhoneCameras();
    }
    void cleanup() { m_t.reset(); }
    void cleanupTestCase() { m_pulse.reset(); }

    // Waiting for the microphone, recording, then the finished movie plays and marks the test.
    void recordingIsPlayedBackAndMarks() {
        auto screen = show();
        QCOMPARE(session().camera()->id, "wide");
        QVERIFY(session().hasAudioInput());
        QVERIFY(session().hasMovieOutput());
        QCOMPARE(screen->recordButton()->text(), idleLabel);
        QVERIFY(!screen->player());
        QVERIFY(!screen->playerView()->isVisibleTo(screen.get()));

        // With the permission held unanswered, a press changes nothing yet: no recording path, and
        // the button stays idle and enabled.
        audio().holdPermission = true;
        screen->recordButton()->click();
        velk::test::settle();
        QCOMPARE(screen->recordButton()->text(), idleLabel);
        QVERIFY(screen->recordButton()->isEnabled());
        QVERIFY(session().recordingPaths.isEmpty());

        audio().answerPermission(true);
        velk::test::settle();
        QCOMPARE(screen->recordButton()->text(), recordingLabel);
        QVERIFY(!screen->recordButton()->isEnabled());
        screen->recordButton()->click(); // disabled: no second recording
        velk::test::settle();
        // Only one permission request and one recording came from the two presses.
        QCOMPARE(audio().permissionRequests, 1);
        QCOMPARE(session().recordingPaths.size(), 1);
        QVERIFY(!m_t->store.ran().contains(21));

        m_t->fake.clock.advance(5000);
        velk::test::settle();
        QCOMPARE(screen->recordButton()->text(), idleLabel);
        QVERIFY(screen->recordButton()->isEnabled());
        QVERIFY(m_t->store.ran().contains(21));
        // Once the movie is finished the audio session is switched to playback and made active
        // before the player starts.
        QCOMPARE(audio().category, velk::AudioCategory::playback);
        QVERIFY(audio().active);
        QVERIFY(screen->player());
        // Its sound goes where the app's own sound goes, as the platform says.
        QCOMPARE(audio().moviePlayers, 1);
        QCOMPARE(screen->player()->source(), screen->cam().movieURL());
        QVERIFY(screen->playerView()->isVisibleTo(screen.get()));
        // On timeout the player's error text becomes the failure message.
        QVERIFY2(velk::test::waitUntil([&] { return playing(screen->player()); }),
                 qPrintable(screen->player()->errorString()));

        screen->card()->verdictButton(TestStatus::pass)->click();
        QCOMPARE(m_t->store.results().value(21).value, "5 s video recorded and played");
    }

    // The same file name again is still a new movie: it is played and marks the test again.
    void eachFinishedRecordingIsPlayed() {
        auto screen = show();
        recordOnce(*screen);
        QVERIFY(velk::test::waitUntil([&] { return playing(screen->player()); }));
        screen->player()->pause();
        // Clearing the mark makes the second recording's mark visible to the check below.
        m_t->store.clear(21);

        recordOnce(*screen);
        QVERIFY(m_t->store.ran().contains(21));
        QVERIFY(velk::test::waitUntil([&] { return playing(screen->player()); }));
    }

    // A failed recording replays no older movie, but says why in orange and marks the test so
    // that the failure can be recorded; the next recording takes the line away.
    void failedRecordingSaysWhyAndMarks_data() {
        QTest::addColumn<bool>("recorderError");
        QTest::addColumn<QString>("line");
        QTest::newRow("recorder error") << true << "Recording failed: Not enough space on the device";
        QTest::newRow("empty movie file") << false << "Recording failed: the movie file is empty";
    }
    void failedRecordingSaysWhyAndMarks() {
        QFETCH(bool, recorderError);
        QFETCH(QString, line);
        auto screen = show();
        recordOnce(*screen);
        QVERIFY(velk::test::waitUntil([&] { return playing(screen->player()); }));
        QVERIFY(!screen->failureLabel()->isVisibleTo(screen.get()));
        m_t->store.clear(21);
        velk::MoviePlayer* earlier = screen->player();

        // With finishOnStop off, the recording ends only when finishRecording is called. Passing
        // false gives the recorder error, and passing true with empty movie data gives the
        // empty-file line.
        session().finishOnStop = false;
        if (!recorderError)
            session().movieData.clear();
        recordOnce(*screen);
        session().finishRecording(!recorderError);
        velk::test::settle();
        QCOMPARE(screen->recordButton()->text(), idleLabel);
        QVERIFY(screen->failureLabel()->isVisibleTo(screen.get()));
        QCOMPARE(screen->failureLabel()->text(), line);
        QCOMPARE(screen->failureLabel()->textColor(), velk::color(velk::SystemColor::orange));
        QVERIFY(m_t->store.ran().contains(21));
        // The earlier player is kept, not replaced, but stopped so the older movie is not
        // replayed.
        QCOMPARE(screen->player(), earlier);
        QCOMPARE(screen->player()->state(), velk::MoviePlayer::State::stopped);
        screen->card()->verdictButton(TestStatus::fail)->click();
        QCOMPARE(m_t->store.status(21), TestStatus::fail);
        // Nothing was recorded and played: the value says what went wrong.
        QCOMPARE(m_t->store.result(21)->value, line);

        session().movieData = m_movie;
        screen->recordButton()->click();
        // The next press removes the failure line as soon as the recording starts.
        velk::test::settle();
        QVERIFY(!screen->failureLabel()->isVisibleTo(screen.get()));
    }

    // The movie of an earlier recording stops when the next recording starts.
    void newRecordingStopsTheEarlierMovie() {
        auto screen = show();
        recordOnce(*screen);
        QVERIFY(velk::test::waitUntil([&] { return playing(screen->player()); }));
        screen->recordButton()->click();
        velk::test::settle();
        QVERIFY(screen->cam().recording());
        QCOMPARE(screen->player()->state(), velk::MoviePlayer::State::stopped);
    }

    // Minimising mid-recording ends the recording, but its movie is played, and the test marked,
    // only once the window is back; the camera runs again then.
    void minimisedWindowPlaysOnlyWhenRestored() {
        auto screen = show();
        screen->recordButton()->click();
        velk::test::settle();
        QVERIFY(screen->cam().recording());
        screen->showMinimized();
        velk::test::settle();
        QVERIFY(!session().isRunning());
        QVERIFY(!screen->cam().recording());
        // Minimising ends the recording with a movie number given, but neither a player nor a mark
        // appears while minimised.
        QVERIFY(screen->cam().movieNumber() > 0);
        QVERIFY(!screen->player());
        QVERIFY(!m_t->store.ran().contains(21));

        screen->showNormal();
        velk::test::settle();
        QVERIFY(session().isRunning());
        QVERIFY(screen->player());
        QVERIFY(m_t->store.ran().contains(21));
        QVERIFY(velk::test::waitUntil([&] { return playing(screen->player()); }));

        // Minimised again: the movie pauses and stays paused when the window is back.
        screen->showMinimized();
        velk::test::settle();
        QVERIFY(velk::test::waitUntil(
            [&] { return screen->player()->state() == velk::MoviePlayer::State::paused; }));
        // The mark is cleared to show that coming back from the pause neither marks the test again
        // nor resumes playback.
        m_t->store.clear(21);
        screen->showNormal();
        velk::test::settle();
        QCOMPARE(screen->player()->state(), velk::MoviePlayer::State::paused);
        QVERIFY(!m_t->store.ran().contains(21));
    }

    // Without the camera or the microphone the screen says so in the secondary colour and the test
    // is marked, so that N/A or a failure can be recorded.
    void absentPartSaysSoAndMarks_data() {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<QString>("line");
        QTest::newRow("no camera") << false << "Rear main camera not present on this phone.";
        QTest::newRow("no microphone") << true << "Microphone not present on this device: mark N/A";
    }
    void absentPartSaysSoAndMarks() {
        QFETCH(bool, camera);
        QFETCH(QString, line);
        // The environment is rebuilt because init() already added the phone's cameras.
        m_t = std::make_unique<velk::TestEnvironment>();
        m_t->fake.clock.setAutoAdvance(false);
        if (camera)
            backend().addPhoneCameras();
        else
            backend().addDevice({"front", velk::CameraPosition::front, velk::CameraType::wideAngle});
        // Tying the microphone to the opposite of the camera flag makes exactly one part missing
        // in each row.
        backend().hasMicrophone = !camera;
        auto screen = show();
        velk::Label* absent = screen->absentLine();
        QVERIFY(absent->isVisibleTo(screen.get()));
        QCOMPARE(absent->text(), line);
        QCOMPARE(absent->textColor(), velk::color(velk::SystemColor::secondaryLabel));
        QVERIFY(m_t->store.ran().contains(21));
        // Without either there is no video with sound to record.
        QVERIFY(!screen->recordButton()->isEnabled());
        screen->card()->verdictButton(TestStatus::na)->click();
        QCOMPARE(m_t->store.status(21), TestStatus::na);
        QCOMPARE(m_t->store.result(21)->value, line);
    }

    void nothingIsRecordedWithoutPermission_data() {
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<bool>("camera");
        QTest::newRow("microphone refused") << false << true;
        QTest::newRow("camera refused") << true << false;
    }
    void nothingIsRecordedWithoutPermission() {
        QFETCH(bool, microphone);
        QFETCH(bool, camera);
        audio().permission = microphone;
        backend().accessGranted = camera;
        auto screen = show();
        // The warning follows camera access only. A refused microphone shows no warning but still
        // keeps each press from recording.
        QCOMPARE(screen->header()->warningLabel()->isVisibleTo(screen.get()), !camera);
        for (int press = 1; press <= 2; ++press) {
            screen->recordButton()->click();
            velk::test::settle();
            QCOMPARE(audio().permissionRequests, press); // asked at every press
            QCOMPARE(screen->recordButton()->text(), idleLabel);
            QVERIFY(screen->recordButton()->isEnabled());
        }
        // Even after the full five seconds no recording path, player or mark appears.
        m_t->fake.clock.advance(5000);
        velk::test::settle();
        QVERIFY(session().recordingPaths.isEmpty());
        QVERIFY(!screen->player());
        QVERIFY(!m_t->store.ran().contains(21));
    }

    void leavingPausesThePlayerAndStopsTheEngine() {
        auto screen = show();
        recordOnce(*screen);
        QVERIFY(velk::test::waitUntil([&] { return playing(screen->player()); }));
        // Hiding stops the session at once, while the player reaches paused later, so that state
        // is waited for.
        screen->hide();
        QVERIFY(!session().isRunning());
        QVERIFY(velk::test::waitUntil(
            [&] { return screen->player()->state() == velk::MoviePlayer::State::paused; }));
    }
};

// The .moc include is needed because a Q_OBJECT class is defined in this .cpp file.
VELK_TEST_MAIN(TestVideoScreen)
#include "TestVideoScreen.moc"
