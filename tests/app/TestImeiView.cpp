/*
 * Drives the IMEI screen end to end. An ImeiView on a NavigationStack shows the two fields from
 * the store, a validity row under each, and a scan button whose state follows the platform's
 * Scanners. Tapping the button opens a Sheet whose page is an ImeiScanSheet and asks Scanners for
 * a FakeCodeScanner, which starts once the sheet is shown. Items pushed through that scanner reach
 * the store and the fields just as typed text does. However the sheet goes away, the tests check
 * with QPointer and the fake's created, started and stopped counts that the scanner is stopped
 * once and deleted with the sheet.
 */
#include "app/ImeiScanSheet.h"
#include "app/ImeiScanner.h"
#include "app/ImeiView.h"
#include "platform/Platform.h"
#include "platform/linux/scanning/LinuxScanners.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/Label.h"
#include "ui/NavigationStack.h"
#include "ui/Sheet.h"
#include "ui/Theme.h"

#include <QDir>
#include <QPointer>

using velk::ScannedItem;

// The IMEI screen on the fake platform: typing, the validity rows, the scan row and the scan sheet
// with a fake camera scanner.
namespace {

const QString imeiA = QStringLiteral("490154203237518");
const QString imeiB = QStringLiteral("352099001761481");
// validText and invalidText are the validity row's two texts; the notes are the scan sheet's first
// text and the screen's note shown when scanning is unavailable.
const QString validText = QStringLiteral("Valid IMEI");
const QString invalidText = QStringLiteral(
    "Not a valid IMEI: it is exactly 15 digits with a correct check digit. Re-check each digit.");
const QString firstNote = QStringLiteral("Point the camera at the IMEI barcode or the digits.");
const QString unavailableNote = QStringLiteral(
    "Scanning is not available here (camera blocked or not supported). Type the IMEI instead.");

// Processes pending events, then saves a picture of the widget next to the test binary; it asserts
// nothing.
void saveGrab(QWidget& widget, const QString& name) {
    QCoreApplication::processEvents(); // pending layouts
    widget.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
}

// The IMEI screen at the root of a phone-sized window.
struct Screen {
    // The view is made first and given to the stack as its root; making the window active lets key
    // clicks reach the focused field.
    explicit Screen(velk::TestEnvironment& t)
        : view(new velk::ImeiView(t.env))
        , stack(view) {
        stack.resize(390, 844);
        stack.show();
        QApplication::setActiveWindow(&stack);
    }

    // Clicks the scan button and returns the view's scan sheet.
    velk::Sheet* openSheet() {
        QTest::mouseClick(view->scanButton(), Qt::LeftButton);
        return view->scanSheet();
    }

    // Member order matters: view is declared before stack, so it is set before the stack's
    // constructor takes it.
    velk::ImeiView* view;
    velk::NavigationStack stack;
};

// Finds the sheet's visible button labelled Done, or returns null.
QAbstractButton* doneButton(velk::Sheet* sheet) {
    for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>())
        if (button->text() == QLatin1String("Done") && button->isVisible())
            return button;
    return nullptr;
}

// The sheet's content cast to ImeiScanSheet, which is null if the content is another kind of page.
velk::ImeiScanSheet* scanPage(velk::Sheet* sheet) {
    return qobject_cast<velk::ImeiScanSheet*>(sheet->content());
}

} // namespace

class TestImeiView : public QObject {
    Q_OBJECT

private slots:
    // Applies the app's style once, before any case builds widgets.
    void initTestCase() { velk::applyAppStyle(*qApp); }

    void screenHasItsTitleAndFieldsFromTheStore() {
        velk::TestEnvironment t;
        t.store.setImei1(imeiA);
        // A partial IMEI 2 in the store shows as invalid as soon as the screen opens.
        t.store.setImei2("3520");
        const int syncs = t.fake.settings.syncCount();
        Screen screen(t);
        QCOMPARE(screen.view->title(), QStringLiteral("IMEI"));
        QCOMPARE(screen.stack.shownTitle(), QStringLiteral("IMEI"));
        QCOMPARE(screen.view->imei1Field()->text(), imeiA);
        QCOMPARE(screen.view->imei1Field()->placeholderText(), QStringLiteral("15 digits"));
        QCOMPARE(screen.view->imei2Field()->placeholderText(),
                 QStringLiteral("15 digits, if the phone has a second IMEI"));
        QCOMPARE(screen.view->imei1Validity()->text(), validText);
        QCOMPARE(screen.view->imei1Validity()->label()->textColor(), velk::color(velk::SystemColor::green));
        QCOMPARE(screen.view->imei2Validity()->text(), invalidText);
        QCOMPARE(screen.view->imei2Validity()->label()->textColor(), velk::color(velk::SystemColor::red));
        // Opening the screen records and saves nothing, and starts no scanner.
        QCOMPARE(t.fake.settings.syncCount(), syncs);
        QVERIFY(!t.store.result(55));
        QCOMPARE(t.fake.scanners.createdCount(), 0);
        saveGrab(screen.stack, QStringLiteral("imei.png"));
    }

    void typingDigitByDigitKeepsDigitsAndRecords() {
        velk::TestEnvironment t;
        Screen screen(t);
        velk::TextField* field = screen.view->imei1Field();
        // A validity row is hidden while its field is empty.
        QVERIFY(!screen.view->imei1Validity()->isVisibleTo(screen.view));
        field->setFocus();
        // Mixes in a hyphen, a space and a letter, plus one digit past fifteen; every key goes
        // through the field's reduction.
        const QString typed = QStringLiteral("49-01 54a2032375189");
        for (const QChar c : typed) {
            QTest::keyClicks(field, QString(c));
            // After every key, the field shows exactly what the store holds.
            QCOMPARE(field->text(), t.store.imei1());
            const QString digits = t.store.imei1();
            QVERIFY(digits.size() <= 15);
            QCOMPARE(screen.view->imei1Validity()->isVisibleTo(screen.view), true);
            QCOMPARE(screen.view->imei1Validity()->text(), digits == imeiA ? validText : invalidText);
            // Test 55 exists only while the digits equal imeiA, which first happens at the
            // fifteenth digit.
            QCOMPARE(t.store.result(55).has_value(), digits == imeiA);
        }
        QCOMPARE(field->text(), imeiA); // the sixteenth digit is cut off
        QCOMPARE(t.store.result(55)->value, QStringLiteral("IMEI ***********7518"));

        // A letter typed in the middle vanishes and the caret stays where it was.
        field->setCursorPosition(2);
        QTest::keyClicks(field, QStringLiteral("x"));
        QCOMPARE(field->text(), imeiA);
        QCOMPARE(field->cursorPosition(), 2);

        // Deleting a digit removes the result.
        field->end(false);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), imeiA.left(14));
        QVERIFY(!t.store.result(55));
        QCOMPARE(screen.view->imei1Validity()->text(), invalidText);

        // IMEI 2 gets the same rows; emptied, it shows none.
        velk::TextField* second = screen.view->imei2Field();
        second->setFocus();
        QTest::keyClicks(second, QStringLiteral("35"));
        QCOMPARE(screen.view->imei2Validity()->text(), invalidText);
        QTest::keyClick(second, Qt::Key_Backspace);
        QTest::keyClick(second, Qt::Key_Backspace);
        QVERIFY(!screen.view->imei2Validity()->isVisibleTo(screen.view));
    }

    // The button is enabled only when both flags are true; otherwise the orange note shows.
    void scanRowNeedsASupportedAndAvailableScanner_data() {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("available");
        QTest::newRow("both") << true << true;
        QTest::newRow("not supported") << false << true;
        QTest::newRow("not available") << true << false;
    }
    void scanRowNeedsASupportedAndAvailableScanner() {
        QFETCH(bool, supported);
        QFETCH(bool, available);
        velk::TestEnvironment t;
        t.fake.scanners.setSupported(supported);
        t.fake.scanners.setAvailable(available);
        Screen screen(t);
        velk::Button* button = screen.view->scanButton();
        QCOMPARE(button->text(), QStringLiteral("Scan IMEI with the camera"));
        QCOMPARE(button->symbol(), QStringLiteral("barcode.viewfinder"));
        const bool canScan = supported && available;
        QCOMPARE(button->isEnabled(), canScan);
        QCOMPARE(screen.view->scanUnavailableNote()->isVisibleTo(screen.view), !canScan);
        QCOMPARE(screen.view->scanUnavailableNote()->text(), unavailableNote);
        QCOMPARE(screen.view->scanUnavailableNote()->textColor(), velk::color(velk::SystemColor::orange));
    }

    // The scanner state is read again when the screen returns to the top of the stack, not only
    // when it is made.
    void scanRowIsReadAgainWhenShown() {
        velk::TestEnvironment t;
        Screen screen(t);
        QVERIFY(screen.view->scanButton()->isEnabled());
        // Pushing a page hides the IMEI screen, and popping shows it again.
        screen.stack.push(new velk::Page);
        t.fake.scanners.setAvailable(false); // the camera is taken by another app
        screen.stack.pop();
        QVERIFY(!screen.view->scanButton()->isEnabled());
        QVERIFY(screen.view->scanUnavailableNote()->isVisibleTo(screen.view));
    }

    // The cameras are looked for in the background: the open screen follows what is found.
    void scanRowWaitsForTheCameras_data() {
        QTest::addColumn<bool>("available");
        QTest::newRow("a camera is found") << true;
        QTest::newRow("no usable camera") << false;
    }
    // While the scanners are not yet known, the button is disabled and the note hidden; becoming
    // known updates the open screen without reopening it.
    void scanRowWaitsForTheCameras() {
        QFETCH(bool, available);
        velk::TestEnvironment t;
        t.fake.scanners.setKnown(false);
        t.fake.scanners.setAvailable(available);
        Screen screen(t);
        QVERIFY(!screen.view->scanButton()->isEnabled());
        QVERIFY(!screen.view->scanUnavailableNote()->isVisibleTo(screen.view));
        t.fake.scanners.setKnown(true);
        QCOMPARE(screen.view->scanButton()->isEnabled(), available);
        QCOMPARE(screen.view->scanUnavailableNote()->isVisibleTo(screen.view), !available);
    }

    void scanRowOnThisMachinesScanners() {
        velk::TestEnvironment t;
        // Puts this machine's Linux scanners on the platform before the screen reads them, then
        // waits until their camera search is done; the case is skipped when a camera is found.
        t.fake.platform().scanners = std::make_unique<velk::LinuxScanners>();
        velk::Scanners& scanners = *t.fake.platform().scanners;
        Screen screen(t);
        QVERIFY(velk::test::waitUntil([&] { return scanners.isKnown(); }));
        if (scanners.isSupported())
            QSKIP("this machine has a camera");
        QVERIFY(!screen.view->scanButton()->isEnabled());
        QVERIFY(screen.view->scanUnavailableNote()->isVisibleTo(screen.view));
    }

    void scanSheetFillsTheFieldsAndClosesWithDone() {
        velk::TestEnvironment t;
        Screen screen(t);
        // Held in a QPointer, so the deleted sheet shows up as null later.
        QPointer<velk::Sheet> sheet = screen.openSheet();
        QVERIFY(sheet);
        QVERIFY(screen.view->isScanning());
        QCOMPARE(sheet->stack()->shownTitle(), QStringLiteral("Scan IMEI"));
        QCOMPARE(sheet->content()->titleDisplay(), velk::Page::TitleDisplay::inlineTitle);
        velk::Label* note = scanPage(sheet)->note();
        QCOMPARE(note->text(), firstNote);

        // One scanner, made for the sheet with every barcode and text, started once it is shown.
        QCOMPARE(t.fake.scanners.createdCount(), 1);
        // The sheet asks for every barcode symbology plus text, with several items at a time.
        const velk::ScanOptions options = t.fake.scanners.lastOptions();
        QCOMPARE(options.barcodes, velk::ScanOptions::Barcodes::everySymbology);
        QVERIFY(options.recognizesText && options.recognizesMultipleItems);
        // The scanner starts only after the sheet is shown, so the test waits for it.
        QVERIFY(velk::test::waitUntil([&] { return t.fake.scanners.latest()->isScanning(); }));
        QVERIFY(t.fake.scanners.latest()->preview()->isVisible());
        velk::FakeCodeScanner* scanner = t.fake.scanners.latest();

        // The labelled barcode fills IMEI 1, its field, its validity row and test 55 at once.
        QVERIFY(scanner->pushAdded({ScannedItem::barcode("IMEI:" + imeiA, "Code128")}));
        QCOMPARE(t.store.imei1(), imeiA);
        QCOMPARE(screen.view->imei1Field()->text(), imeiA);
        QCOMPARE(screen.view->imei1Validity()->text(), validText);
        QCOMPARE(t.store.result(55)->value, QStringLiteral("IMEI ***********7518"));
        QCOMPARE(note->text(), "IMEI 1 captured: ***********7518. Tap Done, or keep scanning for IMEI 2.");

        // Items without an IMEI, or one already in a field, change nothing.
        QVERIFY(scanner->pushUpdated(
            {ScannedItem::barcode(imeiA), ScannedItem::other(), ScannedItem::barcode(std::nullopt)}));
        QCOMPARE(t.store.imei2(), QString());
        // Grouped digits after a label in recognised text fill IMEI 2, and the note keeps the same
        // hint.
        QVERIFY(scanner->pushUpdated({ScannedItem::text("IMEI 2 35 209900 176148 1")}));
        QCOMPARE(t.store.imei2(), imeiB);
        QCOMPARE(screen.view->imei2Field()->text(), imeiB);
        QCOMPARE(t.store.result(55)->value, QStringLiteral("IMEI ***********7518 + IMEI 2"));
        QCOMPARE(note->text(), "IMEI 2 captured: ***********1481. Tap Done, or keep scanning for IMEI 2.");
        saveGrab(screen.stack, QStringLiteral("imei-scan-sheet.png"));

        QAbstractButton* done = doneButton(sheet);
        QVERIFY(done);
        // Done stops the scanner exactly once and ends the view's scanning state.
        QTest::mouseClick(done, Qt::LeftButton);
        QVERIFY(!scanner->isScanning());
        QCOMPARE(t.fake.scanners.stoppedCount(), 1);
        QVERIFY(!screen.view->isScanning());
        QVERIFY(!sheet || sheet->isDismissed());
        // Running deferred deletes removes the sheet and its scanner with it, without a second
        // stop.
        velk::test::flushDeletes();
        QVERIFY(!sheet);
        QVERIFY(!t.fake.scanners.latest()); // the scanner went with the sheet
        QCOMPARE(t.fake.scanners.stoppedCount(), 1);

        // Opened again: a new scanner, and the first note again.
        sheet = screen.openSheet();
        QCOMPARE(t.fake.scanners.createdCount(), 2);
        QCOMPARE(scanPage(sheet)->note()->text(), firstNote);
        QVERIFY(velk::test::waitUntil([&] { return t.fake.scanners.latest()->isScanning(); }));
        QCOMPARE(t.fake.scanners.startedCount(), 2);
    }

    // Four ways the sheet can go: Escape, a click outside it, popping the screen under it, or
    // deleting that screen.
    void scanningStopsWhenTheSheetClosesAnyWay_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("tap outside") << "outside";
        QTest::newRow("screen popped") << "popped";
        QTest::newRow("screen deleted") << "deleted";
    }
    void scanningStopsWhenTheSheetClosesAnyWay() {
        QFETCH(QString, how);
        velk::TestEnvironment t;
        // A separate root page lets the IMEI screen be popped.
        auto* root = new velk::Page;
        velk::NavigationStack stack(root);
        stack.resize(390, 844);
        stack.show();
        QPointer<velk::ImeiView> view = new velk::ImeiView(t.env);
        stack.push(view);
        QTest::mouseClick(view->scanButton(), Qt::LeftButton);
        QPointer<velk::Sheet> sheet = view->scanSheet();
        QVERIFY(velk::test::waitUntil([&] { return t.fake.scanners.latest()->isScanning(); }));
        QPointer<velk::FakeCodeScanner> scanner = t.fake.scanners.latest();

        if (how == "escape")
            QTest::keyClick(sheet, Qt::Key_Escape);
        else if (how == "outside")
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(200, 10));
        else if (how == "popped")
            stack.pop();
        else
            delete view;
        // After any of them, the sheet is dismissed or gone and the scanner has been stopped
        // exactly once.
        QVERIFY(!sheet || sheet->isDismissed());
        QVERIFY(!scanner || !scanner->isScanning());
        QCOMPARE(t.fake.scanners.stoppedCount(), 1);
        // view is null after the delete case, so its state is only checked when it survives.
        if (view)
            QVERIFY(!view->isScanning());
        velk::test::flushDeletes();
        QVERIFY(!sheet && !scanner);
    }

    void failedStartLeavesTheSheetOpen() {
        velk::TestEnvironment t;
        // The fake scanner is set to fail when asked to start.
        t.fake.scanners.setStartFails(true);
        Screen screen(t);
        QPointer<velk::Sheet> sheet = screen.openSheet();
        // Waits for the failed start attempt; the sheet stays open and keeps its first note.
        QVERIFY(velk::test::waitUntil([&] { return t.fake.scanners.startedCount() == 1; }));
        QVERIFY(sheet && !sheet->isDismissed());
        QCOMPARE(scanPage(sheet)->note()->text(), firstNote);
    }
};

// Expands to this test program's main, with the moc include for the Q_OBJECT declared in this
// file.
VELK_TEST_MAIN(TestImeiView)
#include "TestImeiView.moc"
