/*
 * Exercises the CamLab camera engine against a FakePlatform whose camera backend, storage and
 * manually driven clock record every request the engine makes. Each test gets a fresh platform and
 * engine from init, and cleanup destroys the engine before the platform. A test adds devices to
 * the backend, calls start, capture, setTorch, focus or recordFiveSeconds, and then lets queued
 * work run with settle or waitUntil. It checks both the engine's properties and signals and the
 * calls the fake session saw. The clock's auto-advance is off, so the five-second recording stop
 * fires only when a test calls advance.
 */
#include "camera/CamLab.h"
#include "camera/CameraPreview.h"
#include "support/FakePlatform.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThreadPool>

namespace {

// Builds the same 320x240 PNG on every call: red is random per pixel from a fixed seed, green and
// blue are fixed at 90. The photo tests expect the analysis to judge it "looks like a real
// picture".
QByteArray pngOfNoise() {
    QRandomGenerator random(3);
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(int(random.bounded(256)), 90, 90));
    }
    QByteArray data;
    // The buffer writes straight into data, so returning data after save hands back the encoded
    // bytes.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

// Every test function runs between init and cleanup, so no engine, session or clock state carries
// over from one test to the next.
class TestCamLab : public QObject {
    Q_OBJECT

    std::unique_ptr<velk::FakePlatform> m_fake;
    std::unique_ptr<velk::CamLab> m_cam;

    velk::FakeCameraBackend& backend() { return m_fake->camera; }
    // Returns the session the backend created most recently. Tests rely on that being this
    // engine's session, which is why torch takes a reference before a second engine exists. It is
    // also used after starts that found no device, so the session is expected to exist without a
    // running camera.
    velk::FakeCameraSession& session() { return *backend().lastSession; }
    // The file the tests expect recordings to go to. It dereferences the storage's temporary
    // directory, so it needs that directory to be available.
    QString moviePath() { return QDir(*m_fake->storage.temporaryDirectory()).filePath("velk-test.mov"); }

    // The access answer arrives on a later loop turn (startsEachLens sees no running session
    // before settling), so every start here is followed by settle before checks.
    void startAndSettle(velk::Lens lens, bool withAudio = false) {
        m_cam->start(lens, withAudio);
        velk::test::settle();
    }

private slots:
    void init() {
        m_fake = std::make_unique<velk::FakePlatform>();
        // With auto-advance off, time moves only through clock.advance, which makes the 4999 and
        // 5000 ms boundaries exact.
        m_fake->clock.setAutoAdvance(false);
        m_cam = std::make_unique<velk::CamLab>(m_fake->platform());
    }
    void cleanup() {
        // The engine was built from m_fake->platform(), so it is destroyed first.
        m_cam.reset();
        m_fake.reset();
    }

    // Maps each lens to the device id addPhoneCameras is expected to give it.
    void startsEachLens_data() {
        QTest::addColumn<velk::Lens>("lens");
        QTest::addColumn<QString>("device");
        QTest::newRow("front") << velk::Lens::front << "front";
        QTest::newRow("rear main") << velk::Lens::wide << "wide";
        QTest::newRow("ultra-wide") << velk::Lens::ultra << "ultra";
        QTest::newRow("telephoto") << velk::Lens::tele << "tele";
    }
    // A start without audio adds only a photo output, and a successful start leaves info empty.
    void startsEachLens() {
        QFETCH(velk::Lens, lens);
        QFETCH(QString, device);
        backend().addPhoneCameras();
        m_cam->start(lens);
        QVERIFY(!session().isRunning()); // nothing before the access answer
        velk::test::settle();
        QVERIFY(session().isRunning());
        QCOMPARE(session().camera()->id, device);
        QCOMPARE(m_cam->device()->id, device);
        QVERIFY(session().hasPhotoOutput());
        QVERIFY(!session().hasMovieOutput());
        QVERIFY(!session().hasAudioInput());
        QCOMPARE(m_cam->info(), QString());
    }

    void missingLensKeepsThePreviousDevice_data() {
        QTest::addColumn<velk::Lens>("lens");
        QTest::addColumn<QString>("info");
        QTest::newRow("no telephoto") << velk::Lens::tele << "Telephoto camera not present on this phone.";
        QTest::newRow("no ultra-wide") << velk::Lens::ultra << "Ultra-wide camera not present on this phone.";
        QTest::newRow("broken rear main input")
            << velk::Lens::wide << "Rear main camera not present on this phone.";
    }
    // Only front and wide exist and wide is marked broken, so every row asks for a lens that
    // cannot be opened after front is already running.
    void missingLensKeepsThePreviousDevice() {
        QFETCH(velk::Lens, lens);
        QFETCH(QString, info);
        backend().addDevice({"front", velk::CameraPosition::front, velk::CameraType::wideAngle});
        backend().addDevice({"wide", velk::CameraPosition::back, velk::CameraType::wideAngle});
        startAndSettle(velk::Lens::front);
        backend().broken.append("wide");
        startAndSettle(lens);
        QCOMPARE(m_cam->info(), info);
        QVERIFY(!session().hasCameraInput());
        QCOMPARE(m_cam->device()->id, "front");
        // The running session goes on, without a camera; this start did not start it again.
        QVERIFY(session().isRunning());
        // One call means the failed start reused the running session instead of restarting it.
        QCOMPARE(session().startRunningCalls, 1);
        QVERIFY(session().hasPhotoOutput());
    }

    // With no devices at all, the start reports the missing lens and leaves the session unstarted
    // and without outputs.
    void missingLensOnAFreshEngineStartsNothing() {
        startAndSettle(velk::Lens::wide);
        QCOMPARE(m_cam->info(), "Rear main camera not present on this phone.");
        QVERIFY(!session().isRunning());
        QVERIFY(!m_cam->device());
        QVERIFY(!session().hasPhotoOutput());
    }

    // Each start asks for access again, so three starts make three requests. deniedChanged fires
    // once because the second refusal leaves the flag unchanged.
    void refusedAccessStaysDenied() {
        backend().addPhoneCameras();
        backend().accessGranted = false;
        QSignalSpy denied(m_cam.get(), &velk::CamLab::deniedChanged);
        startAndSettle(velk::Lens::wide);
        QVERIFY(m_cam->denied());
        QVERIFY(!session().hasCameraInput());
        QVERIFY(!session().isRunning());
        startAndSettle(velk::Lens::wide);
        QCOMPARE(denied.count(), 1);
        // A later grant configures the lens but never clears the flag.
        backend().accessGranted = true;
        startAndSettle(velk::Lens::wide);
        QVERIFY(m_cam->denied());
        QVERIFY(session().isRunning());
        QCOMPARE(backend().accessRequests, 3);
    }

    void lensChangeKeepsSessionRunningWithItsOutputs() {
        backend().addPhoneCameras();
        // The first start asks for audio, so a movie output exists before the lens changes.
        startAndSettle(velk::Lens::wide, true);
        startAndSettle(velk::Lens::ultra);
        QCOMPARE(session().camera()->id, "ultra");
        QVERIFY(session().isRunning());
        QVERIFY(session().hasPhotoOutput());
        QVERIFY(session().hasMovieOutput());
        QVERIFY(!session().hasAudioInput()); // every input is replaced
    }

    // Flash fires only when both asked and supported. The row where neither holds is left out.
    void photoFlashOnlyWhenAskedAndSupported_data() {
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("fired");
        QTest::newRow("asked, supported") << true << true << true;
        QTest::newRow("asked, not supported") << true << false << false;
        QTest::newRow("not asked, supported") << false << true << false;
    }
    void photoFlashOnlyWhenAskedAndSupported() {
        QFETCH(bool, asked);
        QFETCH(bool, supported);
        QFETCH(bool, fired);
        velk::FakeCameraBackend::Features features;
        features.flash = supported;
        backend().addDevice({"wide", velk::CameraPosition::back, velk::CameraType::wideAngle}, features);
        startAndSettle(velk::Lens::wide);
        m_cam->capture(asked);
        // photoRequests holds one flash flag per capture the session accepted.
        QCOMPARE(session().photoRequests, QList<bool>{fired});
    }

    void photoIsPublishedWithItsAnalysis() {
        backend().addPhoneCameras();
        startAndSettle(velk::Lens::wide);
        QSignalSpy images(m_cam.get(), &velk::CamLab::imageChanged);
        m_cam->capture(false);
        session().deliverPhoto(pngOfNoise());
        // The analysis ends asynchronously, so the test polls for info rather than settling once.
        QVERIFY(velk::test::waitUntil([&] { return !m_cam->info().isEmpty(); }));
        QCOMPARE(m_cam->image().size(), QSize(320, 240));
        QVERIFY(m_cam->info().startsWith("320x240 px, brightness "));
        QVERIFY(m_cam->info().endsWith("(looks like a real picture)"));
        QCOMPARE(images.count(), 1);
    }

    // A photo counts for the lens it was taken with: one that comes after the engine was started
    // with another lens publishes nothing, and a request the session refuses is no request.
    void photoCountsForTheLensItWasTakenWith() {
        backend().addPhoneCameras();
        startAndSettle(velk::Lens::ultra);
        // While the session is not ready, capture returns false and registers no request.
        session().readyForPhotos = false;
        QVERIFY(!m_cam->capture(false));
        session().readyForPhotos = true;
        QVERIFY(m_cam->capture(false));
        // The ultra request is still pending when the engine switches to tele, so the photo
        // delivered next is attributed to ultra and changes neither image nor info.
        startAndSettle(velk::Lens::tele);
        QSignalSpy images(m_cam.get(), &velk::CamLab::imageChanged);
        QSignalSpy infos(m_cam.get(), &velk::CamLab::infoChanged);
        session().deliverPhoto(pngOfNoise());
        velk::test::settle();
        QCOMPARE(images.count(), 0);
        QCOMPARE(infos.count(), 0);

        // A failed request is forgotten; the next photo is the telephoto's.
        QVERIFY(m_cam->capture(false));
        // The failure ends the first telephoto request, so the following capture's photo is
        // published.
        session().failPhoto();
        QVERIFY(m_cam->capture(false));
        session().deliverPhoto(pngOfNoise());
        QVERIFY(velk::test::waitUntil([&] { return images.count() == 1; }));
        QVERIFY(!m_cam->image().isNull());
    }

    void undecodablePhotoPublishesNothing() {
        backend().addPhoneCameras();
        startAndSettle(velk::Lens::wide);
        // No capture precedes this delivery, yet the photo is still published on the same lens. It
        // sets the baseline info below.
        session().deliverPhoto(pngOfNoise());
        QVERIFY(velk::test::waitUntil([&] { return !m_cam->image().isNull(); }));
        const QString info = m_cam->info();
        QSignalSpy images(m_cam.get(), &velk::CamLab::imageChanged);
        // Neither empty bytes nor bytes that do not decode change the image or the info.
        session().deliverPhoto({});
        session().deliverPhoto("garbage");
        velk::test::settle();
        QCOMPARE(images.count(), 0);
        QCOMPARE(m_cam->info(), info);
        // A screen may clear the photo; the engine never does.
        m_cam->setImage({});
        QVERIFY(m_cam->image().isNull());
        QCOMPARE(images.count(), 1);
    }

    void torch() {
        velk::FakeCameraBackend::Features withTorch;
        withTorch.torch = true;
        backend().addDevice({"front", velk::CameraPosition::front, velk::CameraType::wideAngle});
        backend().addDevice({"wide", velk::CameraPosition::back, velk::CameraType::wideAngle}, withTorch);
        backend().setDefaultVideoDevice("wide");
        // Taken before the second engine is built, because lastSession then points at that
        // engine's session.
        velk::FakeCameraSession& own = session();

        // Before any lens, the default camera's torch, known only while a session runs that
        // camera (here another engine's).
        m_cam->setTorch(true);
        // No session runs the default camera yet, so the torch request is dropped.
        QVERIFY(backend().torchOn.isEmpty());
        {
            velk::CamLab other(m_fake->platform());
            other.start(velk::Lens::wide);
            velk::test::settle();
            m_cam->setTorch(true);
            QCOMPARE(backend().torchOn.value("wide"), true);
            m_cam->setTorch(false);
            QCOMPARE(backend().torchOn.value("wide"), false);
        }

        // A lens without a torch: nothing, not even on the default camera.
        startAndSettle(velk::Lens::front);
        m_cam->setTorch(true);
        // The front lens has no torch, so the default camera's torch stays as the previous block
        // left it.
        QCOMPARE(backend().torchOn.value("wide"), false);
        QVERIFY(!backend().torchOn.contains("front"));

        // A device that cannot be locked keeps its torch.
        startAndSettle(velk::Lens::wide);
        // A device on the locked list refuses configuration, so the torch stays off until the list
        // is cleared.
        backend().locked.append("wide");
        m_cam->setTorch(true);
        QCOMPARE(backend().torchOn.value("wide"), false);
        backend().locked.clear();
        m_cam->setTorch(true);
        QCOMPARE(backend().torchOn.value("wide"), true);
        // Stopping turns the torch off and stops the engine's own session.
        m_cam->stop();
        QCOMPARE(backend().torchOn.value("wide"), false);
        QVERIFY(!own.isRunning());
    }

    // With no devices and no session, a torch request changes nothing.
    void torchWithoutAnyCameraDoesNothing() {
        m_cam->setTorch(true);
        QVERIFY(backend().torchOn.isEmpty());
    }

    void focusAtAPoint() {
        velk::FakeCameraBackend::Features focusing;
        focusing.focusPoint = true;
        backend().addDevice({"front", velk::CameraPosition::front, velk::CameraType::wideAngle});
        backend().addDevice({"wide", velk::CameraPosition::back, velk::CameraType::wideAngle}, focusing);
        // Without a lens, and then on a lens lacking focusPoint support, focus records nothing.
        m_cam->focus({0.5, 0.5}); // no lens yet
        startAndSettle(velk::Lens::front);
        m_cam->focus({0.5, 0.5}); // no focus point on this lens
        QVERIFY(backend().focusRequests.isEmpty());
        startAndSettle(velk::Lens::wide);
        m_cam->focus({0.25, 0.75});
        QCOMPARE(backend().focusRequests.size(), 1);
        QCOMPARE(backend().focusRequests[0].first, "wide");
        // The point reaches the backend unchanged, as coordinates from 0 to 1.
        QCOMPARE(backend().focusRequests[0].second, QPointF(0.25, 0.75));
    }

    // The lens position is watched only for the configured device, from start until stop, and the
    // value is read on a later loop turn.
    void lensPositionFollowsTheConfiguredDevice() {
        backend().addPhoneCameras();
        backend().moveLens("wide", 0.1f);
        velk::test::settle();
        QCOMPARE(m_cam->lensPos(), 0.0f); // not watched before a start
        startAndSettle(velk::Lens::wide);
        backend().moveLens("wide", 0.3f);
        QCOMPARE(m_cam->lensPos(), 0.0f); // read on a later turn of the main loop
        backend().moveLens("wide", 0.6f);
        velk::test::settle();
        // Both 0.3 and 0.6 arrived before the settle, and only the latest value is read.
        QCOMPARE(m_cam->lensPos(), 0.6f);
        backend().moveLens("front", 0.9f);
        velk::test::settle();
        // Movement of a device that is not configured is ignored.
        QCOMPARE(m_cam->lensPos(), 0.6f);
        m_cam->stop();
        backend().moveLens("wide", 0.2f);
        velk::test::settle();
        // After stop the device is no longer watched, so 0.2 never arrives.
        QCOMPARE(m_cam->lensPos(), 0.6f);
    }

    void fiveSecondMovie() {
        backend().addPhoneCameras();
        // A stale file at the movie path lets the test check that recording removes it first.
        QFile stale(moviePath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old movie");
        stale.close();
        startAndSettle(velk::Lens::wide, true);
        QVERIFY(session().hasAudioInput());
        QVERIFY(session().hasMovieOutput());
        QSignalSpy numbers(m_cam.get(), &velk::CamLab::movieNumberChanged);

        m_cam->recordFiveSeconds();
        QVERIFY(m_cam->recording());
        QCOMPARE(session().recordingPaths, QStringList{moviePath()});
        QVERIFY(!QFile::exists(moviePath())); // the old movie is removed first
        m_cam->recordFiveSeconds();           // ignored while recording
        QCOMPARE(session().recordingPaths.size(), 1);

        // At 4999 ms the recording is still running, and the one extra millisecond reaches exactly
        // five seconds.
        m_fake->clock.advance(4999);
        QVERIFY(m_cam->recording());
        m_fake->clock.advance(1);
        QVERIFY(!m_cam->recording());
        // With finishOnStop left at its default, the stop finishes the recording at once and
        // publishes the URL and number 1.
        QCOMPARE(m_cam->movieURL(), QUrl::fromLocalFile(moviePath()));
        QCOMPARE(m_cam->movieNumber(), 1);
        QCOMPARE(numbers.count(), 1);
    }

    // A failed recording publishes no movie, only its reason, which the next recording clears.
    void failedRecordingPublishesOnlyItsReason() {
        backend().addPhoneCameras();
        startAndSettle(velk::Lens::wide, true);
        // The recording now ends only when the test calls finishRecording, so the stop and the
        // outcome can be checked separately.
        session().finishOnStop = false;
        QSignalSpy urls(m_cam.get(), &velk::CamLab::movieURLChanged);
        QSignalSpy errors(m_cam.get(), &velk::CamLab::recordingErrorChanged);
        m_cam->recordFiveSeconds();
        m_fake->clock.advance(5000);
        QCOMPARE(session().stopRecordingCalls, 1);
        session().finishRecording(false);
        QVERIFY(!m_cam->recording());
        QVERIFY(m_cam->movieURL().isEmpty());
        // Number 0 here but 2 after the next success shows that the failed recording still used
        // number 1 without publishing it.
        QCOMPARE(m_cam->movieNumber(), 0);
        QCOMPARE(urls.count(), 0);
        QCOMPARE(m_cam->recordingError(), session().failureReason);
        QCOMPARE(errors.count(), 1);

        m_cam->recordFiveSeconds();
        // Starting a new recording clears the previous error before it finishes.
        QVERIFY(m_cam->recordingError().isEmpty());
        m_fake->clock.advance(5000);
        session().finishRecording(true);
        QVERIFY(m_cam->recordingError().isEmpty());
        QCOMPARE(m_cam->movieNumber(), 2);
    }

    // Each recording's five-second stop is tied to that recording, and each finish publishes a new
    // number even when the file path repeats.
    void eachRecordingIsItsOwnEvent() {
        backend().addPhoneCameras();
        startAndSettle(velk::Lens::wide, true);
        session().finishOnStop = false;
        QSignalSpy urls(m_cam.get(), &velk::CamLab::movieURLChanged);
        QSignalSpy numbers(m_cam.get(), &velk::CamLab::movieNumberChanged);

        m_cam->recordFiveSeconds();
        m_fake->clock.advance(2000);
        session().finishRecording(true); // ended early by the camera
        QCOMPARE(m_cam->movieNumber(), 1);
        m_fake->clock.advance(1000);
        m_cam->recordFiveSeconds();
        QVERIFY(m_cam->recording());
        // Five seconds have now passed since the first recording started. Its timer must not stop
        // the second recording, which started at 3000 ms.
        m_fake->clock.advance(2000); // the first recording's five seconds are up
        QCOMPARE(session().stopRecordingCalls, 0);
        QVERIFY(m_cam->recording());
        // 8000 ms in total is five seconds after the second start, so its stop fires now.
        m_fake->clock.advance(3000);
        QCOMPARE(session().stopRecordingCalls, 1);
        session().finishRecording(true);
        QCOMPARE(m_cam->movieNumber(), 2);
        QCOMPARE(numbers.count(), 2);
        // Both recordings use the same path, so the URL changes only once while the number changes
        // twice.
        QCOMPARE(urls.count(), 1); // the same file both times
    }

    void stopEndsTheRecording() {
        backend().addPhoneCameras();
        startAndSettle(velk::Lens::wide, true);
        m_cam->recordFiveSeconds();
        m_fake->clock.advance(1000);
        // Stopping during a recording finishes it, and the movie is still published as number 1.
        m_cam->stop();
        QVERIFY(!m_cam->recording());
        QCOMPARE(m_cam->movieNumber(), 1);
        QVERIFY(!session().isRunning());
        m_fake->clock.advance(5000);
        // The single stopRecording call came from stop, so the later five-second mark adds no
        // second call.
        QCOMPARE(session().stopRecordingCalls, 1);
    }

    // Recording needs both a movie output (a start with audio) and a temporary directory. Without
    // either, nothing is recorded and no five-second stop is left waiting on the clock.
    void recordingWithoutMovieOutputIsAbsorbed() {
        backend().addPhoneCameras();
        m_cam->recordFiveSeconds();       // no session yet
        startAndSettle(velk::Lens::wide); // no audio: no movie output
        m_cam->recordFiveSeconds();
        QVERIFY(!m_cam->recording());
        QVERIFY(session().recordingPaths.isEmpty());
        // Nor without a private temporary directory for the movie.
        m_fake->storage.directoryAvailable = false;
        startAndSettle(velk::Lens::wide, true);
        m_cam->recordFiveSeconds();
        QVERIFY(!m_cam->recording());
        QVERIFY(session().recordingPaths.isEmpty());
        QCOMPARE(m_fake->clock.waitingCount(), 0);
    }

    // Destroys the engine while an access answer, a photo analysis and a five-second stop are
    // still pending. The test has no checks on them; it passes if settling and advancing the clock
    // after each reset complete.
    void lateEventsAfterTheEngineIsGone() {
        backend().addPhoneCameras();
        // An access answer.
        m_cam->start(velk::Lens::wide, true);
        m_cam.reset();
        velk::test::settle();

        // A photo being judged and a pending five-second stop.
        m_cam = std::make_unique<velk::CamLab>(m_fake->platform());
        startAndSettle(velk::Lens::wide, true);
        session().deliverPhoto(pngOfNoise());
        m_cam->recordFiveSeconds();
        QPointer<velk::FakeCameraSession> gone = backend().lastSession;
        m_cam.reset();
        // The engine's session is destroyed together with the engine.
        QVERIFY(!gone);
        velk::test::settle();
        m_fake->clock.advance(5000);
        velk::test::settle();
    }

    void previewShowsFramesAndReportsTaps() {
        backend().addPhoneCameras();
        QList<QPointF> taps;
        // The preview reads frames from the engine's session and reports each tap to the callback
        // as a point in frame coordinates from 0 to 1.
        velk::CameraPreview preview(m_cam->session(), [&](QPointF point) { taps.append(point); });
        preview.resize(100, 100);
        QImage frame(200, 100, QImage::Format_RGB32);
        frame.fill(Qt::green);
        session().deliverPreview(frame);
        QCOMPARE(preview.frame(), frame);

        // The wide picture fills the square and is cropped at its sides.
        QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(50, 50));
        // The 200x100 frame fills the 100x100 widget at scale 1 and loses 50 px on each side. Tap
        // (50, 50) maps to x (50+50)/200 = 0.5, y 50/100 = 0.5. Tap (0, 25) maps to x 50/200 =
        // 0.25, y 25/100 = 0.25.
        QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(0, 25));
        QCOMPARE(taps.size(), 2);
        QCOMPARE(taps[0], QPointF(0.5, 0.5));
        QCOMPARE(taps[1], QPointF(0.25, 0.25));

        // An empty callback stops tap reporting, so the count stays at 2.
        preview.setOnTap({});
        QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(taps.size(), 2);

        // The session is told the size its pictures are for.
        preview.show();
        preview.resize(120, 80);
        // The resize is delivered only once the widget is shown and events are processed. The
        // session then receives the size in device pixels.
        QCoreApplication::processEvents();
        QCOMPARE(session().previewSize, (QSizeF(120, 80) * preview.devicePixelRatioF()).toSize());
    }
};

VELK_TEST_MAIN(TestCamLab)
#include "TestCamLab.moc"
