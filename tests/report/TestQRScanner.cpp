/*
 * Checks QR pairing from three sides: the text rule in pairingCode and isPlausibleCode, the
 * QRScannerSheet presented in a phone-sized window on the fake platform's scanners, and real QR
 * pictures made with ZXing and read back through decodeFrame. Window wires the sheet's delivery
 * callback into a list, so each test reads what was delivered from codes and reaches the scanner
 * the sheet started through fake.scanners.latest(). Scanner events are pushed into the fake by
 * hand, and closing is checked for each of three ways, including the deferred deletion that
 * follows.
 */
#include "platform/linux/scanning/FrameDecoder.h"
#include "report/PairingCode.h"
#include "report/QRScannerSheet.h"
#include "support/FakePlatform.h"
#include "support/TestMain.h"
#include "ui/Label.h"
#include "ui/NavigationStack.h"
#include "ui/Page.h"
#include "ui/Sheet.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

using velk::ScannedItem;

namespace {

// A QR code as zxing writes it, drawn in a camera-sized picture.
QImage cameraPictureOfQr(const QString& content) {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    // A margin of four modules gives the quiet zone around the symbol that a decoder needs to find
    // it.
    writer.setMargin(4);
    const ZXing::BitMatrix matrix = writer.encode(content.toStdString(), 320, 320);
    QImage code(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar* row = code.scanLine(y);
        // Dark modules become black (0) and light ones white (255), so the symbol reads with
        // normal polarity.
        for (int x = 0; x < matrix.width(); ++x)
            row[x] = matrix.get(x, y) ? 0 : 255;
    }
    QImage picture(960, 720, QImage::Format_RGB32);
    picture.fill(QColor(200, 200, 200));
    QPainter painter(&picture);
    // With a 320-pixel matrix this centres the code in the 960 by 720 frame: (960 − 320) / 2 = 320
    // and (720 − 320) / 2 = 200, on a mid-grey background rather than plain white.
    painter.drawImage(QPoint(320, 200), code);
    return picture;
}

// Wraps a payload as a barcode item tagged with the QRCode symbology, as the scanner would report
// it.
ScannedItem qr(const QString& payload) {
    return ScannedItem::barcode(payload, QStringLiteral("QRCode"));
}

// A phone-sized window with a screen that presents the sheet, and what the sheet delivered.
struct Window {
    // The members are initialised in declaration order, so fake and root exist before stack takes
    // root; presenter is a child of root, so deleting it takes away the screen the sheet was
    // presented from.
    Window()
        : root(new velk::Page)
        , stack(root)
        , presenter(new QWidget(root)) {
        stack.resize(390, 844);
        stack.show();
    }

    velk::Sheet* present() {
        // The callback appends each delivered code to codes, which is how the tests see
        // deliveries.
        auto* page = new velk::QRScannerSheet(*fake.platform().scanners,
                                              [this](const QString& code) { codes.append(code); });
        sheet = velk::Sheet::present(presenter, page);
        return sheet;
    }
    // The static_cast holds only after present() has run and while the sheet is alive; sheet is a
    // QPointer and becomes null once the sheet is deleted.
    velk::QRScannerSheet* page() const { return static_cast<velk::QRScannerSheet*>(sheet->content()); }

    velk::FakePlatform fake;
    velk::Page* root;
    velk::NavigationStack stack;
    QWidget* presenter;
    QPointer<velk::Sheet> sheet;
    QStringList codes;
};

} // namespace

class TestQRScanner : public QObject {
    Q_OBJECT

private slots:
    void scannedTextGivesAPairingCode_data() {
        QTest::addColumn<QString>("scan");
        // Rows cover the rule: text is trimmed and upper-cased and must be 4 to 10 ASCII letters
        // or digits; a URL is searched for the first item whose key is exactly code, and that
        // value must pass the same test.
        QTest::addColumn<QString>("code"); // empty: none
        QTest::newRow("bare code") << "AB12CD"
                                   << "AB12CD";
        QTest::newRow("spaces, line break, lower case") << "  ab12cd \n"
                                                        << "AB12CD";
        QTest::newRow("URL with a code") << "https://pc.example/pair?code=k7q2xz"
                                         << "K7Q2XZ";
        QTest::newRow("URL with other items around the code")
            << " https://pc.example/pair?session=91&code=Zz99&next=%2Fhome\n"
            << "ZZ99";
        QTest::newRow("query alone") << "?code=ab12"
                                     << "AB12";
        QTest::newRow("URL code too short") << "https://pc.example/pair?code=AB1"
                                            << "";
        QTest::newRow("URL code too long") << "https://pc.example/pair?code=ABCDE123456"
                                           << "";
        QTest::newRow("URL code empty") << "https://pc.example/pair?code="
                                        << "";
        QTest::newRow("URL code without a value") << "https://pc.example/pair?code"
                                                  << "";
        QTest::newRow("URL code with punctuation") << "https://pc.example/pair?code=AB-12"
                                                   << "";
        QTest::newRow("Code with a capital letter") << "https://pc.example/pair?Code=AB12CD"
                                                    << "";
        // The first code item is x, which is too short, so the later valid value is never reached.
        QTest::newRow("only the first code item is looked at") << "https://pc.example/pair?code=x&code=AB12CD"
                                                               << "";
        QTest::newRow("URL without a query") << "https://pc.example/pair/AB12CD"
                                             << "";
        QTest::newRow("3 characters") << "AB1"
                                      << "";
        QTest::newRow("4 characters") << "ab12"
                                      << "AB12";
        QTest::newRow("10 characters") << "abcde12345"
                                       << "ABCDE12345";
        QTest::newRow("11 characters") << "ABCDE123456"
                                       << "";
        QTest::newRow("accented capital") << "\u00C4B12CD"
                                          << "";
        QTest::newRow("full-width digits") << "\uFF11\uFF12\uFF13\uFF14"
                                           << "";
        QTest::newRow("hyphen") << "AB-12CD"
                                << "";
        QTest::newRow("space inside") << "AB12 CD"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("white space only") << " \t\n"
                                          << "";
    }
    void scannedTextGivesAPairingCode() {
        QFETCH(QString, scan);
        QFETCH(QString, code);
        // An empty expected column stands for no code, matching nullopt.
        QCOMPARE(velk::pairingCode(scan), code.isEmpty() ? std::nullopt : std::optional(code));
    }

    void plausibleCodeHasFourToTenAsciiLettersOrDigits() {
        // isPlausibleCode does no trimming, so the rows with a leading space or trailing newline
        // fail here even though pairingCode accepts them after trimming.
        for (const char* good : {"ab12", "ABCD", "1234", "aB3dE6gH9J"})
            QVERIFY2(velk::isPlausibleCode(QString::fromUtf8(good)), good);
        // The last entry is two adjacent literals joined into one string; they are split because a
        // hex escape runs on through any following hex digits, which would swallow the A, B and C.
        for (const char* bad : {"", "AB1", "ABCDEFGHIJK", " AB12", "AB12\n", "AB_12",
                                "\xC3\xA9"
                                "ABC"})
            QVERIFY2(!velk::isPlausibleCode(QString::fromUtf8(bad)), bad);
    }

    void sheetScansForQrCodesWhileItIsShown() {
        Window window;
        velk::Sheet* sheet = window.present();
        QCOMPARE(sheet->stack()->shownTitle(), QStringLiteral("Scan the PC's QR"));
        QCOMPARE(window.page()->titleDisplay(), velk::Page::TitleDisplay::inlineTitle);
        // Presenting the sheet creates exactly one scanner, set for QR codes only, without text
        // recognition and without multiple items.
        QCOMPARE(window.fake.scanners.createdCount(), 1);
        const velk::ScanOptions options = window.fake.scanners.lastOptions();
        QCOMPARE(options.barcodes, velk::ScanOptions::Barcodes::qrOnly);
        QVERIFY(!options.recognizesText);
        QVERIFY(!options.recognizesMultipleItems);
        velk::FakeCodeScanner* scanner = window.fake.scanners.latest();
        QVERIFY(scanner && scanner->isScanning());
        QCOMPARE(scanner->startCount(), 1);
        QVERIFY(scanner->preview() && scanner->preview()->isVisible());
        QVERIFY(!window.page()->noCameraLabel()->isVisible());
    }

    void scannerStopsWhicheverWayTheSheetCloses_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("closed by the code") << "dismiss";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("screen behind it gone") << "presenterGone";
    }
    void scannerStopsWhicheverWayTheSheetCloses() {
        QFETCH(QString, way);
        Window window;
        velk::Sheet* sheet = window.present();
        QPointer<velk::FakeCodeScanner> scanner = window.fake.scanners.latest();
        QVERIFY(scanner && scanner->isScanning());
        // Each branch closes the sheet a different way: a direct dismiss, an Escape key sent to
        // the sheet, or deleting the presenting widget.
        if (way == QLatin1String("dismiss")) {
            sheet->dismiss();
        } else if (way == QLatin1String("escape")) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(sheet, &escape);
        } else {
            delete window.presenter;
        }
        // Right after closing, the scanner is either already gone or stopped; stoppedCount may
        // exceed one if more than one path stops it.
        QVERIFY(!scanner || !scanner->isScanning());
        QCOMPARE(window.fake.scanners.stoppedCount() >= 1, true);
        // Flushes deleteLater requests, after which both the sheet and its scanner have been
        // destroyed and their QPointers are null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window.sheet);
        QVERIFY(!scanner); // the scanner went with the sheet
        QVERIFY(window.codes.isEmpty());
    }

    void onlyTheFirstItemOfABatchAndOnlyOneCodeIsDelivered() {
        Window window;
        window.present();
        velk::FakeCodeScanner* scanner = window.fake.scanners.latest();
        // Each of these batches is ignored: an empty one, one whose first item is a URL without a
        // code, a text item, a barcode without a payload, and a batch led by a non-barcode; only
        // the first item of each batch is examined.
        QVERIFY(scanner->pushAdded({}));
        QVERIFY(scanner->pushAdded(
            {qr(QStringLiteral("https://pc.example/help")), qr(QStringLiteral("AB12CD"))}));
        QVERIFY(scanner->pushAdded({ScannedItem::text(QStringLiteral("AB12CD"))}));
        QVERIFY(scanner->pushAdded({ScannedItem::barcode(std::nullopt, QStringLiteral("QRCode"))}));
        QVERIFY(scanner->pushAdded({ScannedItem::other(), qr(QStringLiteral("AB12CD"))}));
        QVERIFY(window.codes.isEmpty());
        QVERIFY(!window.page()->isDone());

        // A code seen again counts as well as a new one; after it nothing more is delivered.
        QVERIFY(scanner->pushUpdated({qr(QStringLiteral(" k7q2xz\n")), qr(QStringLiteral("AB12CD"))}));
        QCOMPARE(window.codes, QStringList{"K7Q2XZ"});
        QVERIFY(window.page()->isDone());
        QVERIFY(scanner->pushAdded({qr(QStringLiteral("ZZ99"))}));
        QVERIFY(scanner->pushUpdated({qr(QStringLiteral("K7Q2XZ"))}));
        QCOMPARE(window.codes, QStringList{"K7Q2XZ"});
    }

    void withoutACameraTheSheetSaysToTypeTheCode() {
        Window window;
        // Start is made to fail before presenting, so the sheet shows the no-camera label and
        // hides the preview from the outset.
        window.fake.scanners.setStartFails(true);
        window.present();
        velk::Label* label = window.page()->noCameraLabel();
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(),
                 QStringLiteral("No camera available here. Type the 6-character code instead."));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QCOMPARE(label->textColor(), velk::color(velk::SystemColor::white));
        QVERIFY(!window.fake.scanners.latest()->preview()->isVisible());
        QVERIFY(window.codes.isEmpty());
    }

    void cameraGivingUpShowsTheSameText() {
        Window window;
        window.present();
        // A scanner failing after a successful start leads to the same no-camera label.
        window.fake.scanners.latest()->fail();
        QVERIFY(window.page()->noCameraLabel()->isVisible());
    }

    // Pictures of QR codes that the PC could show, through the phone's decoder and the code rule.
    void codesReadFromQrPictures_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("code"); // empty: none
        QTest::newRow("bare code") << "k7q2xz"
                                   << "K7Q2XZ";
        QTest::newRow("URL with a code") << "https://pc.example/pair?host=shop-3&code=AB12CD"
                                         << "AB12CD";
        QTest::newRow("URL without a code") << "https://pc.example/pair?host=shop-3"
                                            << "";
        QTest::newRow("code with a bad character") << "AB12*CD"
                                                   << "";
    }
    void codesReadFromQrPictures() {
        QFETCH(QString, content);
        QFETCH(QString, code);
        // Encodes the content, decodes the picture with the sheet's own scan options, and expects
        // exactly one barcode whose payload is the content unchanged, before the pairing rule is
        // applied.
        const QList<ScannedItem> items =
            velk::decodeFrame(cameraPictureOfQr(content), velk::QRScannerSheet::scanOptions());
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().kind, ScannedItem::Kind::barcode);
        QCOMPARE(items.first().payload, content);
        // AB12*CD decodes fine but the asterisk fails the code rule, so it gives no code.
        QCOMPARE(velk::pairingCode(*items.first().payload),
                 code.isEmpty() ? std::nullopt : std::optional(code));
    }
};

VELK_TEST_MAIN(TestQRScanner)
#include "TestQRScanner.moc"
