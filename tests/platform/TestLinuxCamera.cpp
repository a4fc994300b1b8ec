#include "camera/CamLab.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxCamera.h"
#include "support/FakeClock.h"
#include "support/FakeStorage.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QDir>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QSignalSpy>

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
