/*
 * Checks the photo analysis functions on pictures painted in code. Each picture's brightness and
 * detail score produce a one-line verdict, and the thresholds between verdicts are tested.
 * Decoding checks cover non-image data and an EXIF orientation tag, which turns only the displayed
 * size. Lens helpers are checked for exact text round-trips, the order of all lenses, and which
 * rear lenses a backend's devices count as extra. The picture helpers feed analyze(); photoInfo()
 * formats a size together with an analysis.
 */
#include "camera/Lens.h"
#include "camera/PhotoAnalysis.h"
#include "support/FakeCameraBackend.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>

namespace {

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Neighbouring pixels alternate 0 and 255, so every pixel differs by 255 from its right and its
// lower neighbour. Together these give the 510 expected below, and a mean brightness near 128.
QImage chessboard() {
    QImage image(128, 128, QImage::Format_Grayscale8);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x)
            image.scanLine(y)[x] = (x + y) % 2 ? 255 : 0;
    }
    return image;
}

QImage noise() {
    // The fixed seed gives the same noise on every run, so the brightness bounds below are stable.
    // Grey values uniform in 0..255 average about 127.5.
    QRandomGenerator random(7);
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = int(random.bounded(256));
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return image;
}

// Black and white vertical bands, 16 pixels of the thumbnail each.
QImage stripes() {
    QImage image = filled(1024, 768, Qt::black);
    QPainter painter(&image);
    // Bands 128 pixels wide start every 256 pixels, so the 1024 px width holds four white and four
    // black bands.
    for (int x = 0; x < 1024; x += 256)
        painter.fillRect(x, 0, 128, 768, Qt::white);
    return image;
}

// The format is passed to QImage::save, and the returned bytes are the encoded file.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

} // namespace

class TestPhotoAnalysis : public QObject {
    Q_OBJECT

private slots:
    void analysisLineOfPaintedPictures_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("line");
        QTest::newRow("all black")
            << filled(800, 600, Qt::black)
            << "800x600 px, brightness 0/255, detail score 0.0 (BLACK image: camera or cover problem)";
        QTest::newRow("flat grey 128")
            << filled(128, 128, QColor(128, 128, 128))
            << "128x128 px, brightness 128/255, detail score 0.0 (very low detail: blurry "
               "or covered lens?)";
        // A flat white picture is not black, but with no contrast its detail is 0, which gives the
        // low-detail verdict.
        QTest::newRow("all white")
            << filled(64, 64, Qt::white)
            << "64x64 px, brightness 255/255, detail score 0.0 (very low detail: blurry or "
               "covered lens?)";
        QTest::newRow("dark grey 7")
            << filled(128, 128, QColor(7, 7, 7))
            << "128x128 px, brightness 7/255, detail score 0.0 (BLACK image: camera or cover "
               "problem)";
        QTest::newRow("chessboard")
            << chessboard()
            << "128x128 px, brightness 128/255, detail score 510.0 (looks like a real picture)";
        QTest::newRow("portrait stretched to the square") << filled(3024, 4032, QColor(200, 200, 200))
                                                          << "3024x4032 px, brightness 200/255, detail score "
                                                             "0.0 (very low detail: blurry or covered lens?)";
    }
    void analysisLineOfPaintedPictures() {
        QFETCH(QImage, picture);
        QFETCH(QString, line);
        QCOMPARE(velk::photoInfo(picture.size(), velk::analyze(picture)), line);
    }

    void noiseAndPatternsAreRealPictures() {
        const velk::PhotoAnalysis noisy = velk::analyze(noise());
        // A bright-enough picture with detail above 2.0 gets the real-picture verdict.
        QVERIFY(noisy.brightness > 100 && noisy.brightness < 155);
        QVERIFY(noisy.detail > 2.0);
        QVERIFY(velk::photoInfo({640, 480}, noisy).endsWith("(looks like a real picture)"));

        // Eight bands: seven edges cross each of the 127 rows, each worth 255 once.
        const velk::PhotoAnalysis bands = velk::analyze(stripes());
        // Four white bands out of eight give half of 255, which rounds to 128.
        QCOMPARE(qRound(bands.brightness), 128);
        QVERIFY(qAbs(bands.detail - 7 * 255.0 / 127) < 0.5);
    }

    void thresholdsBelongToTheBetterVerdict() {
        // Brightness exactly 8.0 and detail exactly 2.0 count as a real picture, while 7.99 and
        // 1.99 fall into the worse verdicts.
        QCOMPARE(velk::photoInfo({10, 10}, {8.0, 5}),
                 "10x10 px, brightness 8/255, detail score 5.0 (looks like a real picture)");
        QVERIFY(velk::photoInfo({10, 10}, {7.99, 5}).endsWith("(BLACK image: camera or cover problem)"));
        QVERIFY(velk::photoInfo({10, 10}, {100, 2.0}).endsWith("(looks like a real picture)"));
        QVERIFY(
            velk::photoInfo({10, 10}, {100, 1.99}).endsWith("(very low detail: blurry or covered lens?)"));
        // Brightness is printed rounded, so 117.6 shows as 118, and detail keeps one decimal, so
        // 9.74 shows as 9.7.
        QCOMPARE(velk::photoInfo({3024, 4032}, {117.6, 9.74}),
                 "3024x4032 px, brightness 118/255, detail score 9.7 (looks like a real picture)");
    }

    void bottomRightPixelNeverCounts() {
        QImage picture = chessboard();
        const double before = velk::analyze(picture).detail;
        // Flipping the last pixel of the last row leaves detail unchanged, because that pixel has
        // neither a right nor a lower neighbour.
        picture.scanLine(127)[127] = picture.scanLine(127)[127] ? 0 : 255;
        QCOMPARE(velk::analyze(picture).detail, before);
        // A pixel of the last row counts as the lower neighbour of the one above it.
        picture.scanLine(127)[0] = picture.scanLine(127)[0] ? 0 : 255;
        QVERIFY(velk::analyze(picture).detail < before);
    }

    void nullPictureIsBlack() {
        // A null image gives 0 brightness and 0 detail instead of failing.
        const velk::PhotoAnalysis none = velk::analyze(QImage());
        QCOMPARE(none.brightness, 0.0);
        QCOMPARE(none.detail, 0.0);
    }

    void decodesPhotoData() {
        // Both empty data and bytes that are not an image give no photo.
        QVERIFY(!velk::decodePhoto({}));
        QVERIFY(!velk::decodePhoto("not a picture"));
        const std::optional<velk::DecodedPhoto> photo =
            velk::decodePhoto(encoded(filled(30, 20, Qt::red), "PNG"));
        QVERIFY(photo);
        QCOMPARE(photo->bitmap.size(), QSize(30, 20));
        QCOMPARE(photo->displayedSize, QSize(30, 20));
    }

    void orientationTagTurnsOnlyTheDisplayedSize() {
        // A JPEG with an EXIF orientation of 6 (turn 90 degrees to show it).
        const QByteArray exif = QByteArray::fromHex("ffe10022"
                                                    "457869660000"
                                                    "4d4d002a00000008"
                                                    "0001"
                                                    "011200030000000100060000"
                                                    "00000000");
        QByteArray data = encoded(filled(40, 30, Qt::gray), "JPEG");
        // The segment goes after the first two bytes, the JPEG start-of-image marker, so it is the
        // first segment the decoder reads.
        data.insert(2, exif);
        const std::optional<velk::DecodedPhoto> photo = velk::decodePhoto(data);
        QVERIFY(photo);
        // The bitmap keeps the stored 40x30, while the displayed size and the picture are turned
        // to 30x40.
        QCOMPARE(photo->bitmap.size(), QSize(40, 30));
        QCOMPARE(photo->displayedSize, QSize(30, 40));
        QCOMPARE(photo->picture.size(), QSize(30, 40));
    }

    void lensRawTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lens"); // -1: no lens
        QTest::newRow("front") << "Front" << int(velk::Lens::front);
        QTest::newRow("rear main") << "Rear main" << int(velk::Lens::wide);
        QTest::newRow("ultra-wide") << "Ultra-wide" << int(velk::Lens::ultra);
        QTest::newRow("telephoto") << "Telephoto" << int(velk::Lens::tele);
        // Matching is exact: a different case, a trailing space or the enum's own name gives no
        // lens.
        QTest::newRow("lower case") << "front" << -1;
        QTest::newRow("trailing space") << "Rear main " << -1;
        QTest::newRow("case name") << "tele" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void lensRawTexts() {
        QFETCH(QString, text);
        QFETCH(int, lens);
        const std::optional<velk::Lens> parsed = velk::lensFromText(text);
        if (lens < 0) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(int(*parsed), lens);
        // Parsing and rawText round-trip, so each lens's raw text is exactly the text that parses
        // to it.
        QCOMPARE(velk::rawText(*parsed), text);
    }

    void lensesInOrder() {
        const QList<velk::Lens> expected{velk::Lens::front, velk::Lens::wide, velk::Lens::ultra,
                                         velk::Lens::tele};
        QCOMPARE(velk::allLenses(), expected);
        // A lens hashes the same as its raw text, "Telephoto" for tele.
        QCOMPARE(qHash(velk::Lens::tele), qHash(QStringLiteral("Telephoto")));
    }

    void extraLensesAreTheRearOnesThePhoneHas() {
        velk::FakeCameraBackend backend;
        backend.addDevice({"front", velk::CameraPosition::front, velk::CameraType::wideAngle});
        backend.addDevice({"wide", velk::CameraPosition::back, velk::CameraType::wideAngle});
        // A front camera and a rear wide-angle camera are not extra lenses.
        QVERIFY(velk::extraLenses(backend).isEmpty());
        // An ultra-wide at the front is no extra rear lens.
        backend.addDevice({"selfie-ultra", velk::CameraPosition::front, velk::CameraType::ultraWide});
        QVERIFY(velk::extraLenses(backend).isEmpty());
        backend.addDevice({"tele", velk::CameraPosition::back, velk::CameraType::telephoto});
        QCOMPARE(velk::extraLenses(backend), QList<velk::Lens>{velk::Lens::tele});
        backend.addDevice({"ultra", velk::CameraPosition::back, velk::CameraType::ultraWide});
        // Ultra comes before tele although tele was added first, so the list follows lens order
        // rather than device order.
        QCOMPARE(velk::extraLenses(backend), (QList<velk::Lens>{velk::Lens::ultra, velk::Lens::tele}));
        // The rear main lens maps to the rear wide-angle device.
        QCOMPARE(velk::captureDevice(velk::Lens::wide, backend)->id, "wide");
    }
};

VELK_TEST_MAIN(TestPhotoAnalysis)
#include "TestPhotoAnalysis.moc"
