/*
 * Checks decodeFrame and FrameDecoder on made-up camera pictures: barcodes are drawn with ZXing's
 * writer and text with QPainter onto a 960×720 white image. They are then decoded with ScanOptions
 * that choose the symbologies, text recognition and whether several items are reported. Expected
 * items name the symbology as the decoder reports it, such as Code128, QRCode, DataMatrix and
 * EAN-13. The first test reads /proc/self/maps to check that the text recognition library is
 * loaded only on first use, so it has to run before any other test reads text.
 */
#include "platform/linux/scanning/FrameDecoder.h"
#include "support/TestMain.h"

#include <QFile>
#include <QFont>
#include <QPainter>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

// Registered so ScanOptions can be a QTest data column.
Q_DECLARE_METATYPE(velk::ScanOptions)

namespace {

using velk::ScannedItem;
using velk::ScanOptions;

const QString imei = QStringLiteral("490154203237518");
const QString pairingUrl = QStringLiteral("https://pc.example/pair?code=AB12CD");

// A picture the size of a camera frame, white, with `draw` painting onto it.
QImage cameraPicture(const std::function<void(QPainter&)>& draw) {
    QImage picture(960, 720, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    draw(painter);
    return picture;
}

// Encodes with ZXing at the requested size and a margin of 10, then copies each set bit as a black
// pixel and each clear bit as white into an 8-bit gray image of the matrix's size.
QImage barcode(ZXing::BarcodeFormat format, const QString& content, int width, int height) {
    ZXing::MultiFormatWriter writer(format);
    writer.setMargin(10);
    const ZXing::BitMatrix matrix = writer.encode(content.toStdString(), width, height);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x)
            row[x] = matrix.get(x, y) ? 0 : 255;
    }
    return image;
}

// A Code 128 is requested 600 wide and 160 high, a QR code 300 square.
QImage code128(const QString& content) {
    return barcode(ZXing::BarcodeFormat::Code128, content, 600, 160);
}
QImage qrCode(const QString& content) {
    return barcode(ZXing::BarcodeFormat::QRCode, content, 300, 300);
}

// Black 44-pixel text, left-aligned and centred vertically in an 880×80 band that starts at top.
void drawLine(QPainter& painter, const QString& text, int top) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(40, top, 880, 80), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// Fields in order are which barcodes, whether text is recognised and whether several items are
// reported: imeiOptions reads every symbology plus text, qrOptions reads QR codes alone and
// reports one item, and barcodeOptions reads every symbology without text.
ScanOptions imeiOptions() {
    return {ScanOptions::Barcodes::everySymbology, true, true};
}
ScanOptions qrOptions() {
    return {ScanOptions::Barcodes::qrOnly, false, false};
}
ScanOptions barcodeOptions() {
    return {ScanOptions::Barcodes::everySymbology, false, true};
}

// Keeps one kind in order, so barcode and text results can be checked apart.
QList<ScannedItem> barcodes(const QList<ScannedItem>& items) {
    QList<ScannedItem> found;
    for (const ScannedItem& item : items) {
        if (item.kind == ScannedItem::Kind::barcode)
            found.append(item);
    }
    return found;
}

QStringList transcripts(const QList<ScannedItem>& items) {
    QStringList found;
    for (const ScannedItem& item : items) {
        if (item.kind == ScannedItem::Kind::text)
            found.append(item.transcript);
    }
    return found;
}

// Whether a library whose file name starts with `name` is mapped into this process.
bool loaded(const QByteArray& name) {
    // The leading slash anchors the match to the start of a file name within a mapped path.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/" + name);
}

} // namespace

class TestFrameDecoder : public QObject {
    Q_OBJECT

private slots:
    // Text recognition and the libraries it brings are loaded by the first picture read for text,
    // not when the app starts. (First, before any other test reads text.)
    void textEngineIsLoadedWhenFirstNeeded() {
        // Reading with barcodeOptions must not load the library; only imeiOptions, which asks for
        // text, does.
        QVERIFY(!loaded("libtesseract"));
        const QImage picture = cameraPicture([](QPainter& painter) { drawLine(painter, "IMEI", 300); });
        velk::decodeFrame(picture, barcodeOptions());
        QVERIFY(!loaded("libtesseract"));
        velk::decodeFrame(picture, imeiOptions());
        QVERIFY(loaded("libtesseract"));
    }

    // Each code is drawn at (120, 200) in a blank picture; with qrOptions a Code 128 is not read
    // and the result is empty.
    void readsBarcodesInAPicture_data() {
        QTest::addColumn<QImage>("code");
        QTest::addColumn<ScanOptions>("options");
        QTest::addColumn<QList<ScannedItem>>("expected");

        const ScannedItem imeiBarcode = ScannedItem::barcode(imei, QStringLiteral("Code128"));
        const ScannedItem urlQr = ScannedItem::barcode(pairingUrl, QStringLiteral("QRCode"));
        QTest::newRow("Code 128 holding an IMEI") << code128(imei) << barcodeOptions() << QList{imeiBarcode};
        QTest::newRow("QR code holding a URL") << qrCode(pairingUrl) << barcodeOptions() << QList{urlQr};
        // The whole encoded text, label prefix included, comes back as the barcode's content.
        QTest::newRow("Data Matrix behind a label")
            << barcode(ZXing::BarcodeFormat::DataMatrix, "IMEI: " + imei, 240, 240) << barcodeOptions()
            << QList{ScannedItem::barcode("IMEI: " + imei, QStringLiteral("DataMatrix"))};
        QTest::newRow("QR only reads a QR code") << qrCode(pairingUrl) << qrOptions() << QList{urlQr};
        QTest::newRow("QR only ignores a Code 128") << code128(imei) << qrOptions() << QList<ScannedItem>{};
    }

    void readsBarcodesInAPicture() {
        QFETCH(QImage, code);
        QFETCH(ScanOptions, options);
        QFETCH(QList<ScannedItem>, expected);
        const QImage picture = cameraPicture([&](QPainter& painter) { painter.drawImage(120, 200, code); });
        QCOMPARE(velk::decodeFrame(picture, options), expected);
    }

    // A phone box label: bar codes stacked close together, one of them printed twice.
    void readsEveryCodeOfALabel() {
        const QString secondImei = QStringLiteral("356938035643809");
        const QImage picture = cameraPicture([&](QPainter& painter) {
            painter.drawImage(40, 20, code128(imei));
            painter.drawImage(40, 190, code128(secondImei));
            painter.drawImage(40, 360, barcode(ZXing::BarcodeFormat::EAN13, "4006381333931", 400, 140));
            painter.drawImage(40, 510, code128(imei));
        });
        // The number printed twice yields one item, so four codes give three items.
        const QList<ScannedItem> items = velk::decodeFrame(picture, barcodeOptions());
        QCOMPARE(items.size(), 3);
        QVERIFY(items.contains(ScannedItem::barcode(imei, QStringLiteral("Code128"))));
        QVERIFY(items.contains(ScannedItem::barcode(secondImei, QStringLiteral("Code128"))));
        QVERIFY(
            items.contains(ScannedItem::barcode(QStringLiteral("4006381333931"), QStringLiteral("EAN-13"))));
    }

    // The painter is moved to (700, 60) and turned 90°, so the 600-wide code stands upright and
    // ends at 660, inside the 720-high picture.
    void readsABarCodeStandingOnEnd() {
        const QImage picture = cameraPicture([](QPainter& painter) {
            painter.translate(700, 60);
            painter.rotate(90);
            painter.drawImage(0, 0, code128(imei));
        });
        QCOMPARE(velk::decodeFrame(picture, barcodeOptions()),
                 QList{ScannedItem::barcode(imei, QStringLiteral("Code128"))});
    }

    void readsEveryCodeOrOnlyTheFirst() {
        const QImage picture = cameraPicture([](QPainter& painter) {
            painter.drawImage(40, 40, code128(imei));
            painter.drawImage(40, 360, qrCode(pairingUrl));
        });
        const QList<ScannedItem> every = velk::decodeFrame(picture, barcodeOptions());
        QCOMPARE(every.size(), 2);
        QVERIFY(every.contains(ScannedItem::barcode(imei, QStringLiteral("Code128"))));
        QVERIFY(every.contains(ScannedItem::barcode(pairingUrl, QStringLiteral("QRCode"))));

        // With recognizesMultipleItems off exactly one item is returned; which one is not fixed,
        // so it is only checked to be among the full result.
        ScanOptions single = barcodeOptions();
        single.recognizesMultipleItems = false;
        const QList<ScannedItem> first = velk::decodeFrame(picture, single);
        QCOMPARE(first.size(), 1);
        QVERIFY(every.contains(first.front()));
    }

    void readsPrintedDigits_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("label and number") << QStringLiteral("IMEI 490154203237518");
        QTest::newRow("digits in groups") << QStringLiteral("49 015420 323751 8");
    }

    void readsPrintedDigits() {
        // Fails with a message rather than a mismatch when tessdataDirectory finds no data.
        QVERIFY2(!velk::tessdataDirectory().isEmpty(), "English text data not installed");
        QFETCH(QString, line);
        const QImage picture = cameraPicture([&](QPainter& painter) { drawLine(painter, line, 300); });
        // Exactly one transcript, equal to the drawn line including its spaces.
        QCOMPARE(transcripts(velk::decodeFrame(picture, imeiOptions())), QStringList{line});
    }

    void readsTextOnlyWhenAsked() {
        const QImage picture = cameraPicture([](QPainter& painter) {
            painter.drawImage(120, 60, code128(imei));
            drawLine(painter, QStringLiteral("IMEI 490154203237518"), 400);
        });
        const QList<ScannedItem> withText = velk::decodeFrame(picture, imeiOptions());
        QCOMPARE(barcodes(withText), QList{ScannedItem::barcode(imei, QStringLiteral("Code128"))});
        // The transcripts are joined into the failure message so a misread shows what was
        // recognised.
        QVERIFY2(transcripts(withText).contains(QStringLiteral("IMEI 490154203237518")),
                 qPrintable(transcripts(withText).join(QLatin1Char('|'))));
        // Barcodes come before text.
        QCOMPARE(withText.front().kind, ScannedItem::Kind::barcode);

        // Without text recognition the drawn line adds nothing.
        const QList<ScannedItem> withoutText = velk::decodeFrame(picture, barcodeOptions());
        QCOMPARE(withoutText, QList{ScannedItem::barcode(imei, QStringLiteral("Code128"))});
    }

    void findsNothingInAnEmptyPicture() {
        const QImage blank = cameraPicture([](QPainter&) {});
        QVERIFY(velk::decodeFrame(blank, imeiOptions()).isEmpty());
        // A null QImage gives an empty list too.
        QVERIFY(velk::decodeFrame(QImage(), imeiOptions()).isEmpty());
    }

    // One FrameDecoder is reused across pictures: text, then a barcode, then the same text again
    // must each read as on a fresh decoder.
    void decoderKeepsReadingPictureAfterPicture() {
        velk::FrameDecoder decoder(imeiOptions());
        const QImage line =
            cameraPicture([](QPainter& painter) { drawLine(painter, "49 015420 323751 8", 300); });
        const QImage code =
            cameraPicture([](QPainter& painter) { painter.drawImage(120, 200, code128(imei)); });
        QCOMPARE(transcripts(decoder.decode(line)), QStringList{"49 015420 323751 8"});
        QCOMPARE(barcodes(decoder.decode(code)),
                 QList{ScannedItem::barcode(imei, QStringLiteral("Code128"))});
        QCOMPARE(transcripts(decoder.decode(line)), QStringList{"49 015420 323751 8"});
    }
};

VELK_TEST_MAIN(TestFrameDecoder)
#include "TestFrameDecoder.moc"
