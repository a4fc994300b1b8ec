#include "camera/CamLab.h"
#include "platform/Platform.h"
#include "platform/linux/camera/LinuxCamera.h"
#include "platform/linux/camera/LinuxCameraList.h"
#include "platform/linux/camera/PreviewFrames.h"
#include "platform/linux/scanning/LinuxScanners.h"
#include "support/FakeClock.h"
#include "support/FakeStorage.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QDir>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QWidget>
#include <algorithm>
#include <atomic>

namespace {

// A gate a worker waits at until the test lets it through. Whatever a failed check left waiting is
// let through when the gate goes, so the test program can end.
struct Gate {
    Gate() = default;
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    ~Gate() { gate->release(16); }

    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
};

// A listing that waits at its gate, and notes the thread it ran on.
struct GatedLister : Gate {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<QThread*>> ranOn = std::make_shared<std::atomic<QThread*>>(nullptr);

    velk::LinuxCameraList::Lister lister() const {
        return [gate = gate, calls = calls, ranOn = ranOn] {
            *ranOn = QThread::currentThread();
            gate->acquire();
            ++*calls;
            return velk::CameraListing{};
        };
    }
};

// A camera frame of that size, all one colour.
QVideoFrame frameOf(QSize size, uchar grey) {
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < frame.height(); ++y)
        std::fill_n(frame.bits(0) + y * frame.bytesPerLine(0), frame.width() * 4, grey);
    frame.unmap();
    return frame;
}

} // namespace

// The camera backend on this machine, which has no camera: the engine's no-device path.
class TestLinuxCamera : public QObject {
    Q_OBJECT

    velk::Platform m_platform;
    velk::FakeClock* m_clock = nullptr;

private slots:
    void init() {
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
        m_platform = {};
        auto clock = std::make_unique<velk::FakeClock>();
        clock->setAutoAdvance(false);
        m_clock = clock.get();
        m_platform.clock = std::move(clock);
        m_platform.storage = std::make_unique<velk::FakeStorage>();
        m_platform.camera = std::make_unique<velk::LinuxCameraBackend>();
        QVERIFY(velk::test::waitUntil([&] { return m_platform.camera->devicesListed(); }));
    }

    // The screens read the last listing and never wait for one: until the first has come, the
    // camera tests and the scanners know no camera.
    void camerasAreListedInTheBackground() {
        GatedLister gated;
        auto cameras = std::make_shared<velk::LinuxCameraList>(gated.lister());
        // The list waits for its listing when it goes: a failed check must not leave it at the gate.
        const auto open = qScopeGuard([&] { gated.gate->release(16); });
        velk::LinuxCameraBackend backend(cameras);
        velk::LinuxScanners scanners(cameras);
        QSignalSpy backendChanges(&backend, &velk::CameraBackend::devicesChanged);
        QSignalSpy scannerChanges(&scanners, &velk::Scanners::availabilityChanged);
        QVERIFY(velk::test::waitUntil([&] { return gated.ranOn->load() != nullptr; }));
        QVERIFY(gated.ranOn->load() != QThread::currentThread());

        QVERIFY(!cameras->isListed());
        QVERIFY(!backend.devicesListed());
        QVERIFY(!backend.defaultVideoDevice());
        QVERIFY(!scanners.isKnown());
        QVERIFY(!scanners.isSupported() && !scanners.isAvailable());

        gated.gate->release();
        QVERIFY(velk::test::waitUntil([&] { return cameras->isListed(); }));
        QVERIFY(backend.devicesListed());
        QVERIFY(scanners.isKnown());
        QCOMPARE(backendChanges.count(), 1);
        QCOMPARE(scannerChanges.count(), 1);

        // Listed again, as when the system's cameras change.
        cameras->relist();
        gated.gate->release();
        QVERIFY(velk::test::waitUntil([&] { return backendChanges.count() == 2; }));
        QCOMPARE(gated.calls->load(), 2);
    }

    void listGoneDuringAListingIsSafe() {
        GatedLister gated;
        auto cameras = std::make_unique<velk::LinuxCameraList>(gated.lister());
        const auto open = qScopeGuard([&] { gated.gate->release(16); });
        QVERIFY(velk::test::waitUntil([&] { return gated.ranOn->load() != nullptr; }));
        gated.gate->release();
        cameras.reset(); // waits for the listing, whose answer is dropped
        QCoreApplication::processEvents();
        QCOMPARE(gated.calls->load(), 1);
    }

    // A listing stuck in a camera driver does not hold the list's end, nor so the app's: it is left
    // to end on its own once the deadline has passed, and what it finds then goes nowhere.
    void aStuckListingDoesNotHoldTheEnd() {
        GatedLister gated;
        auto cameras =
            std::make_unique<velk::LinuxCameraList>(gated.lister(), nullptr, std::chrono::milliseconds(10));
        QVERIFY(velk::test::waitUntil([&] { return gated.ranOn->load() != nullptr; }));
        cameras.reset();
        QCOMPARE(gated.calls->load(), 0);

        gated.gate->release();
        QVERIFY(velk::test::waitUntil([&] { return gated.calls->load() == 1; }));
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            velk::test::flushDeletes();
        }
    }

    void thisMachineListsNoCamera() {
        auto cameras = std::make_shared<velk::LinuxCameraList>();
        velk::LinuxScanners scanners(cameras);
        QVERIFY(velk::test::waitUntil([&] { return cameras->isListed(); }));
        QVERIFY(cameras->listing().devices.isEmpty());
        QVERIFY(cameras->listing().defaultDevice.isNull());
        QVERIFY(scanners.isKnown());
        QVERIFY(!scanners.isSupported() && !scanners.isAvailable());
    }

    void noCameraIsNoDevice() {
        velk::CameraBackend& backend = *m_platform.camera;
        QVERIFY(!backend.defaultVideoDevice());
        QVERIFY(!backend.defaultDevice(velk::CameraType::wideAngle, velk::CameraPosition::front));
        QVERIFY(!backend.defaultDevice(velk::CameraType::wideAngle, velk::CameraPosition::back));
        QVERIFY(!backend.hasTorch("no camera"));
        QVERIFY(!backend.isFocusPointSupported("no camera"));
        QCOMPARE(backend.lensPosition("no camera"), 0.0f);

        const std::unique_ptr<velk::CameraSession> session = backend.createSession();
        QVERIFY(!session->addCameraInput(
            {"no camera", velk::CameraPosition::front, velk::CameraType::wideAngle}));
        QVERIFY(session->addPhotoOutput());
        QVERIFY(session->addMovieOutput());
        session->startRunning();
        QVERIFY(!session->isRunning());
        QVERIFY(!session->isFlashSupported());
        QVERIFY(!session->startRecording(QDir::temp().filePath("never.mov")));
    }

    void engineReportsMissingLenses_data() {
        QTest::addColumn<velk::Lens>("lens");
        QTest::addColumn<QString>("info");
        QTest::newRow("front") << velk::Lens::front << "Front camera not present on this phone.";
        QTest::newRow("rear main") << velk::Lens::wide << "Rear main camera not present on this phone.";
        QTest::newRow("telephoto") << velk::Lens::tele << "Telephoto camera not present on this phone.";
    }
    void engineReportsMissingLenses() {
        QFETCH(velk::Lens, lens);
        QFETCH(QString, info);
        velk::CamLab cam(m_platform);
        cam.start(lens, true);
        QVERIFY(velk::test::waitUntil([&] { return cam.info() == info; }));
        QVERIFY(!cam.denied());
        QVERIFY(!cam.device());
        QVERIFY(velk::extraLenses(*m_platform.camera).isEmpty());

        // Every operation finds no camera and does nothing.
        QSignalSpy images(&cam, &velk::CamLab::imageChanged);
        cam.capture(true);
        cam.setTorch(true);
        cam.focus({0.5, 0.5});
        cam.recordFiveSeconds();
        QVERIFY(!cam.recording());
        QCOMPARE(m_clock->waitingCount(), 0);
        cam.stop();
        QCoreApplication::processEvents();
        QCOMPARE(images.count(), 0);
        QVERIFY(cam.movieURL().isEmpty());
    }

    // The live picture is converted and scaled on a worker, one frame at a time; frames that come
    // meanwhile are dropped, and the picture arrives on the main thread.
    void previewFramesAreMadeOffTheMainThreadOneAtATime() {
        Gate gated;
        auto gate = gated.gate;
        auto conversions = std::make_shared<std::atomic<int>>(0);
        auto onMainThread = std::make_shared<std::atomic<bool>>(false);
        velk::PreviewFrames frames([gate, conversions, onMainThread,
                                    main = QThread::currentThread()](const QVideoFrame& frame, QSize size) {
            *onMainThread = QThread::currentThread() == main;
            gate->acquire();
            ++*conversions;
            return velk::PreviewFrames::previewPicture(frame, size);
        });
        QThread* arrivedOn = nullptr;
        QList<QImage> pictures;
        connect(&frames, &velk::PreviewFrames::pictureReady, this, [&](const QImage& picture) {
            arrivedOn = QThread::currentThread();
            pictures.append(picture);
        });

        frames.setSize(QSize(50, 50));
        QVERIFY(frames.submit(frameOf(QSize(200, 100), 80)));
        QVERIFY(!frames.submit(frameOf(QSize(200, 100), 160)));
        QVERIFY(!frames.submit(frameOf(QSize(200, 100), 240)));
        gate->release();
        QVERIFY(velk::test::waitUntil([&] { return pictures.size() == 1; }));
        QCOMPARE(arrivedOn, QThread::currentThread());
        QVERIFY(!onMainThread->load());
        // Scaled to fill the preview, its aspect kept; the first frame's, not a dropped one's.
        QCOMPARE(pictures[0].size(), QSize(100, 50));
        QCOMPARE(qGray(pictures[0].pixel(50, 25)), 80);

        gate->release();
        QVERIFY(frames.submit(frameOf(QSize(200, 100), 160)));
        QVERIFY(velk::test::waitUntil([&] { return pictures.size() == 2; }));
        QCOMPARE(conversions->load(), 2);
    }

    void previewPictureOfAFrame_data() {
        QTest::addColumn<QSize>("preview");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("wide frame in a square preview") << QSize(50, 50) << QSize(100, 50);
        QTest::newRow("larger preview") << QSize(400, 400) << QSize(800, 400);
        QTest::newRow("no preview size yet") << QSize() << QSize(200, 100);
    }
    void previewPictureOfAFrame() {
        QFETCH(QSize, preview);
        QFETCH(QSize, picture);
        QCOMPARE(velk::PreviewFrames::previewPicture(frameOf(QSize(200, 100), 80), preview).size(), picture);
        QVERIFY(velk::PreviewFrames::previewPicture(QVideoFrame(), preview).isNull());
    }

    void movieFormatCanBeEncoded() {
        // The QuickTime container with H.264 and AAC: the recorder's format needs these encoders.
        QMediaFormat format(QMediaFormat::QuickTime);
        format.setVideoCodec(QMediaFormat::VideoCodec::H264);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        QVERIFY(format.isSupported(QMediaFormat::Encode));
    }
};

VELK_TEST_MAIN(TestLinuxCamera)
#include "TestLinuxCamera.moc"
