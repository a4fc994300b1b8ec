/*
 * Checks the two camera test screens against a fake camera backend. LensTestScreen photographs
 * with one lens, and ExtraLensScreen needs a photo from each extra rear lens before its test
 * counts as run. Each test function gets a fresh TestEnvironment whose clock moves only when told.
 * The helpers build and show a screen at phone size, then hand a PNG to the session the backend
 * created last. After each step, velk::test::settle() lets queued work finish before the results
 * store, the camera session and the visible widgets are checked.
 */
#include "camera/CamHeader.h"
#include "camera/CamLab.h"
#include "camera/ExtraLensScreen.h"
#include "camera/LensTestScreen.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "results/Catalogue.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/SegmentedPicker.h"
#include "ui/Theme.h"

#include <QBuffer>
#include <QThreadPool>
#include <memory>

using velk::Lens;
using velk::TestStatus;

namespace {

// Encodes a plain 64x48 image as PNG bytes, the form in which the fake session delivers a photo.
QByteArray pngPhoto(QRgb colour = qRgb(120, 90, 60)) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// The id must be in the catalogue, because the returned pointer is dereferenced without a check.
const velk::QTest& test(qint64 id) {
    return *velk::catalogueTest(id);
}

} // namespace

class TestLensScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<velk::TestEnvironment> m_t;

    velk::FakeCameraBackend& backend() { return m_t->fake.camera; }

    // The screen is settled before it is returned, so its camera session already exists when the
    // caller looks at backend().lastSession.
    std::unique_ptr<velk::LensTestScreen> show(qint64 id, Lens lens) {
        auto screen = std::make_unique<velk::LensTestScreen>(m_t->env, test(id), lens);
        screen->resize(390, 844);
        screen->show();
        velk::test::settle();
        return screen;
    }

    // The photo goes to the session made last, so it answers whichever lens the screen has started
    // most recently.
    void photograph() {
        backend().lastSession->deliverPhoto(pngPhoto());
        velk::test::settle();
    }

    std::unique_ptr<velk::ExtraLensScreen> showExtra() {
        // The extra-lens screen is always built for catalogue test 18.
        auto screen = std::make_unique<velk::ExtraLensScreen>(m_t->env, test(18));
        screen->resize(390, 844);
        screen->show();
        velk::test::settle();
        return screen;
    }

    void pick(velk::ExtraLensScreen& screen, const QString& lens) {
        screen.picker()->pick(lens);
        velk::test::settle();
    }

private slots:
    void init() {
        // A new environment per test function keeps results and fake devices from leaking between
        // tests; with auto-advance off, time moves only when a test advances it.
        m_t = std::make_unique<velk::TestEnvironment>();
        m_t->fake.clock.setAutoAdvance(false);
    }
    void cleanup() { m_t.reset(); }

    void photoMarksAndVerdictRecordsTheInfoOfThatMoment_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<Lens>("lens");
        QTest::addColumn<QString>("device");
        QTest::newRow("front, test 16") << qint64(16) << Lens::front << "front";
        QTest::newRow("rear main, test 17") << qint64(17) << Lens::wide << "wide";
    }
    void photoMarksAndVerdictRecordsTheInfoOfThatMoment() {
        QFETCH(qint64, id);
        QFETCH(Lens, lens);
        QFETCH(QString, device);
        // The front lens of row one and the rear main lens of row two both map to the device ids
        // given in the data rows.
        backend().addPhoneCameras();
        auto screen = show(id, lens);
        QCOMPARE(screen->title(), test(id).name);
        QCOMPARE(backend().lastSession->camera()->id, device);
        QVERIFY(!screen->header()->warningLabel()->isVisibleTo(screen.get()));
        QCOMPARE(screen->photoLine()->text(), "Capture a photo first.");
        QCOMPARE(screen->card()->state(), velk::TestCardState::locked);

        // A click only sends a request, with one entry per request in photoRequests. The test
        // counts as run only once a photo arrives.
        screen->captureButton()->click();
        QCOMPARE(backend().lastSession->photoRequests, QList<bool>{false});
        QVERIFY(!m_t->store.ran().contains(id));
        photograph();
        QVERIFY(m_t->store.ran().contains(id));
        QVERIFY(screen->photo()->isVisibleTo(screen.get()));
        QCOMPARE(screen->photoLine()->text(), "Photo captured.");
        // The verdict stores this photo's analysis line, so the value recorded is the info shown
        // at that moment.
        const QString info = screen->cam().info();
        QVERIFY(!info.isEmpty());
        QCOMPARE(screen->infoLabel()->text(), info);
        QVERIFY(screen->infoLabel()->isVisibleTo(screen.get()));

        screen->card()->verdictButton(TestStatus::pass)->click();
        const velk::TestResult result = m_t->store.results().value(id);
        QCOMPARE(result.status, TestStatus::pass);
        QCOMPARE(result.value, info);
        QCOMPARE(result.method, velk::TestMethod::operatorConfirmed);

        // Hiding the screen stops the session.
        screen->hide();
        QVERIFY(!backend().lastSession->isRunning());
    }

    // Test 22 uses the same lens as test 17, but a photo marks only the test the screen was built
    // for.
    void testsSeventeenAndTwentyTwoAreMarkedApart() {
        backend().addPhoneCameras();
        auto screen = show(22, Lens::wide);
        photograph();
        QVERIFY(m_t->store.ran().contains(22));
        QVERIFY(!m_t->store.ran().contains(17));
    }

    // A lens the phone lacks gets the engine's line in the secondary colour, and its test is
    // marked so that N/A or a failure can be recorded.
    void missingLensSaysSoAndMarks_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<Lens>("lens");
        QTest::addColumn<bool>("anyCamera");
        QTest::addColumn<QString>("line");
        QTest::newRow("front lens missing, test 16")
            << qint64(16) << Lens::front << true << "Front camera not present on this phone.";
        QTest::newRow("no camera, test 17")
            << qint64(17) << Lens::wide << false << "Rear main camera not present on this phone.";
        QTest::newRow("no camera, test 22")
            << qint64(22) << Lens::wide << false << "Rear main camera not present on this phone.";
    }
    void missingLensSaysSoAndMarks() {
        QFETCH(qint64, id);
        QFETCH(Lens, lens);
        QFETCH(bool, anyCamera);
        QFETCH(QString, line);
        // With only a rear wide device the front lens is the one missing. With no device at all
        // the rear main lens is missing too.
        if (anyCamera)
            backend().addDevice({"wide", velk::CameraPosition::back, velk::CameraType::wideAngle});
        auto screen = show(id, lens);
        QVERIFY(screen->absentLine()->isVisibleTo(screen.get()));
        QCOMPARE(screen->absentLine()->text(), line);
        QCOMPARE(screen->absentLine()->textColor(), velk::color(velk::SystemColor::secondaryLabel));
        QVERIFY(!screen->infoLabel()->isVisibleTo(screen.get()));
        // The test is marked as run as soon as the screen shows, with no photo.
        QVERIFY(m_t->store.ran().contains(id));
        QVERIFY(!screen->captureButton()->isEnabled());
        // No call to capture a photo that cannot be taken.
        QVERIFY(!screen->photoLine()->isVisible());
        // The N/A verdict stores the absent line itself as the value.
        QVERIFY(screen->cam().image().isNull());
        screen->card()->verdictButton(TestStatus::na)->click();
        QCOMPARE(m_t->store.status(id), TestStatus::na);
        QCOMPARE(m_t->store.results().value(id).value, line);
    }

    // Before the cameras are listed no lens counts as missing; the lens is set up once they are.
    void lensWaitsForTheCameraList() {
        backend().addPhoneCameras();
        // While devices are unlisted the session has no camera. The screen must not treat the lens
        // as missing or mark the test.
        backend().setDevicesListed(false);
        auto screen = show(17, Lens::wide);
        QVERIFY(!backend().lastSession->camera());
        QVERIFY(!screen->absentLine()->isVisibleTo(screen.get()));
        QVERIFY(!m_t->store.ran().contains(17));
        backend().setDevicesListed(true);
        velk::test::settle();
        QCOMPARE(backend().lastSession->camera()->id, "wide");
        QVERIFY(backend().lastSession->isRunning());
        QVERIFY(!screen->absentLine()->isVisibleTo(screen.get()));
        QVERIFY(screen->captureButton()->isEnabled());
    }

    void deniedAccessShowsTheWarning() {
        backend().addPhoneCameras();
        // Denied access shows the header warning and keeps the session stopped, so a click leaves
        // the test unmarked.
        backend().accessGranted = false;
        auto screen = show(17, Lens::wide);
        QVERIFY(screen->header()->warningLabel()->isVisibleTo(screen.get()));
        QCOMPARE(screen->header()->warningLabel()->text(),
                 "Camera permission is off: allow it in Settings > VELK Diagnostics.");
        QVERIFY(!backend().lastSession->isRunning());
        screen->captureButton()->click();
        velk::test::settle();
        QVERIFY(!m_t->store.ran().contains(17));
    }

    void verdictBeforeAnyPhotoRecordsTheEmptyInfo() {
        backend().addPhoneCameras();
        // An earlier result with the value "old" is present. A pass before any photo replaces it
        // with an empty value instead of keeping "old".
        m_t->store.record(17, TestStatus::na, "old", "", velk::TestMethod::operatorConfirmed);
        auto screen = show(17, Lens::wide);
        screen->card()->verdictButton(TestStatus::pass)->click();
        QCOMPARE(m_t->store.results().value(17).value, QString());
    }
    void extraLensesEachNeedAPhoto() {
        backend().addPhoneCameras();
        auto screen = showExtra();
        // The picker lists only the extra lenses the phone has, and the first of them, ultra-wide,
        // starts at once.
        QCOMPARE(screen->lensSection()->header(), "Lenses found on this phone: Ultra-wide, Telephoto");
        QCOMPARE(screen->picker()->options(), (QStringList{"Ultra-wide", "Telephoto"}));
        QCOMPARE(backend().lastSession->camera()->id, "ultra");
        QCOMPARE(screen->captureButton()->text(), "Capture with Ultra-wide");
        // With nothing captured yet the list between "Captured:" and "of" is empty, which leaves
        // two spaces.
        QCOMPARE(screen->capturedLine()->text(), "Captured:  of 2 lens(es)");

        // Two photos with the same lens count once, so the list names Ultra-wide only and the test
        // stays unmarked.
        for (int i = 0; i < 2; ++i) {
            screen->captureButton()->click();
            photograph();
        }
        QCOMPARE(screen->capturedLine()->text(), "Captured: Ultra-wide of 2 lens(es)");
        QVERIFY(!m_t->store.ran().contains(18));

        // The last analysis line stays in the info label after the lens changes, while the image
        // and photo view are cleared.
        const QString info = screen->cam().info();
        pick(*screen, "Telephoto");
        QCOMPARE(backend().lastSession->camera()->id, "tele");
        QCOMPARE(screen->captureButton()->text(), "Capture with Telephoto");
        QVERIFY(screen->cam().image().isNull());
        QVERIFY(!screen->photo()->isVisibleTo(screen.get()));
        QCOMPARE(screen->infoLabel()->text(), info);

        screen->captureButton()->click();
        photograph();
        // The test is marked only when every listed lens has a photo, here after the second of
        // two.
        QVERIFY(m_t->store.ran().contains(18));
        QCOMPARE(screen->capturedLine()->text(), "Captured: Telephoto, Ultra-wide of 2 lens(es)");
        screen->card()->verdictButton(TestStatus::pass)->click();
        // The verdict value repeats the captured list after "tested: ".
        QCOMPARE(m_t->store.results().value(18).value, "tested: Telephoto, Ultra-wide");
    }

    void lateExtraLensPhotoCountsForNoLens() {
        backend().addPhoneCameras();
        auto screen = showExtra();
        // This request is made under Ultra-wide, but the picker moves on before the photo arrives,
        // so the photo counts for neither lens and is not shown.
        screen->captureButton()->click();
        pick(*screen, "Telephoto");
        photograph();
        QVERIFY(screen->done().isEmpty());
        QVERIFY(screen->cam().image().isNull());
        QVERIFY(!screen->photo()->isVisibleTo(screen.get()));

        // Ultra-wide was never photographed, so a telephoto photo does not complete the set.
        screen->captureButton()->click();
        // A photo requested and delivered under Telephoto counts for tele only.
        photograph();
        QCOMPARE(screen->done(), QSet<Lens>{Lens::tele});
        QVERIFY(!m_t->store.ran().contains(18));
    }

    // A request the capture refuses, or one that fails, counts for no lens: the next photo still
    // counts for the lens it was taken with.
    void unansweredRequestsCountForNoLens_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused while the capture is not ready") << true;
        QTest::newRow("failed capture") << false;
    }
    void unansweredRequestsCountForNoLens() {
        QFETCH(bool, refused);
        backend().addPhoneCameras();
        auto screen = showExtra();
        velk::FakeCameraSession& session = *backend().lastSession;
        // When the capture is not ready the click sends no request, which gives a size of 0.
        // Otherwise one request is sent and then fails.
        session.readyForPhotos = !refused;
        screen->captureButton()->click();
        QCOMPARE(session.photoRequests.size(), refused ? 0 : 1);
        session.readyForPhotos = true;
        session.failPhoto();
        velk::test::settle();

        pick(*screen, "Telephoto");
        screen->captureButton()->click();
        photograph();
        // The photo after the lens change counts for tele alone, whether the earlier request was
        // refused or failed.
        QCOMPARE(screen->done(), QSet<Lens>{Lens::tele});
        QVERIFY(screen->photo()->isVisibleTo(screen.get()));
    }

    // A photo that comes after the picker moved on is dropped whole: its analysis line does not
    // stand under the new lens.
    void lateExtraLensPhotoLeavesTheLineAsItWas() {
        backend().addPhoneCameras();
        auto screen = showExtra();
        screen->captureButton()->click();
        photograph();
        const QString line = screen->cam().info();
        QVERIFY(!line.isEmpty());

        screen->captureButton()->click();
        pick(*screen, "Telephoto");
        // This late photo is black, so its analysis line would differ from the kept one if it were
        // not dropped.
        backend().lastSession->deliverPhoto(pngPhoto(qRgb(0, 0, 0)));
        velk::test::settle();
        QCOMPARE(screen->cam().info(), line);
        QCOMPARE(screen->infoLabel()->text(), line);
        QVERIFY(screen->cam().image().isNull());
        QCOMPARE(screen->done(), QSet<Lens>{Lens::ultra});
    }

    // Restoring the minimised window keeps the lens picked and its photo; leaving and coming back
    // starts with the first lens.
    void restoredWindowKeepsTheExtraLens() {
        backend().addPhoneCameras();
        auto screen = showExtra();
        pick(*screen, "Telephoto");
        screen->captureButton()->click();
        photograph();
        QCOMPARE(screen->done(), QSet<Lens>{Lens::tele});

        // Minimising stops the session, and restoring starts it again on the lens that was picked,
        // with the photo still shown.
        screen->showMinimized();
        velk::test::settle();
        QVERIFY(!backend().lastSession->isRunning());
        screen->showNormal();
        velk::test::settle();
        QCOMPARE(screen->picker()->currentText(), "Telephoto");
        QCOMPARE(screen->captureButton()->text(), "Capture with Telephoto");
        QCOMPARE(backend().lastSession->camera()->id, "tele");
        QVERIFY(backend().lastSession->isRunning());
        QVERIFY(screen->photo()->isVisibleTo(screen.get()));
        QVERIFY(!screen->cam().image().isNull());

        // Hiding and showing again starts over at the first lens, Ultra-wide.
        screen->hide();
        screen->show();
        velk::test::settle();
        QCOMPARE(screen->picker()->currentText(), "Ultra-wide");
        QCOMPARE(backend().lastSession->camera()->id, "ultra");
    }

    // Before the cameras are listed the screen names no lens and says none is missing; the lenses
    // come when they are known, and the first is started.
    void extraLensesWaitForTheCameraList() {
        backend().addPhoneCameras();
        backend().setDevicesListed(false);
        auto screen = showExtra();
        // Before the devices are listed the picker and the absent line are not created at all, and
        // camera access has not been asked for.
        QVERIFY(!screen->picker());
        QVERIFY(!screen->absentLine());
        QCOMPARE(backend().accessRequests, 0);
        backend().setDevicesListed(true);
        velk::test::settle();
        QCOMPARE(screen->lensSection()->header(), "Lenses found on this phone: Ultra-wide, Telephoto");
        QVERIFY(screen->picker());
        QVERIFY(!screen->absentLine());
        QCOMPARE(backend().lastSession->camera()->id, "ultra");
        QVERIFY(backend().lastSession->isRunning());
    }

    void phoneWithoutExtraLensTakesTheAbsentPath() {
        // Only a rear wide camera exists, so there is no extra lens. No picker is made, no access
        // is requested, and the test is marked at once.
        backend().addDevice({"wide", velk::CameraPosition::back, velk::CameraType::wideAngle});
        auto screen = showExtra();
        QCOMPARE(screen->lensSection()->header(),
                 "Lenses found on this phone: none (this model has no extra lens)");
        QVERIFY(!screen->picker());
        QCOMPARE(backend().accessRequests, 0);
        QVERIFY(screen->absentLine()->isVisible());
        QVERIFY(m_t->store.ran().contains(18));
        // Pass stays disabled, which leaves N/A, whose value is the absent line's wording.
        QVERIFY(!screen->card()->verdictButton(TestStatus::pass)->isEnabled());
        screen->card()->verdictButton(TestStatus::na)->click();
        QCOMPARE(m_t->store.results().value(18).value, "This model has no extra lens: mark N/A");
    }
};

VELK_TEST_MAIN(TestLensScreens)
#include "TestLensScreens.moc"
