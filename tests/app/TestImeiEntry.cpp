/*
 * Checks how IMEI text is reduced, masked and judged, and how IMEI candidates are picked from
 * recognised text and scanned items. It also checks how ImeiEntry keeps test 55 in the ResultStore
 * in step with the two IMEI fields. The pure functions are driven by data rows. The entry tests
 * build an ImeiEntry over a TestEnvironment's store, change the fields through setImei1 and
 * setImei2 or pass candidates to handleScanned, and then read back the stored result, the fake
 * clock and the settings sync count. Fields that are already set when the entry is made are left
 * as they are.
 */
#include "app/ImeiEntry.h"
#include "app/ImeiScanner.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"

using velk::ImeiValidity;
using velk::ScannedItem;
using velk::TestMethod;
using velk::TestStatus;

// Lets ImeiValidity and lists of ScannedItem be carried in QTest data columns.
Q_DECLARE_METATYPE(ImeiValidity)
Q_DECLARE_METATYPE(QList<ScannedItem>)

// The reduction of typed and scanned text, the candidates in recognised text, the records of
// test 55 and where scanned numbers go.
namespace {

// Valid IMEIs (their Luhn check holds).
const QString imeiA = QStringLiteral("490154203237518");
// imeiB and imeiC are further valid numbers, used for second fields and for scans beyond what
// fits.
const QString imeiB = QStringLiteral("352099001761481");
const QString imeiC = QStringLiteral("860123456789014");
// The value of test 55 when IMEI 1 is imeiA: a prefix and the masked number, which shows only its
// last four digits.
const QString valueA = QStringLiteral("IMEI ***********7518");
// Fixed observation text stored with test 55.
const QString observation = QStringLiteral("typed or scanned by the operator (iOS cannot read it)");

} // namespace

class TestImeiEntry : public QObject {
    Q_OBJECT

private slots:
    // Only ASCII 0 to 9 survive; every other character, including digits of other scripts, is
    // dropped, and the kept digits stop at fifteen.
    void reductionKeepsTheFirstFifteenAsciiDigits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reduced");
        QTest::newRow("digits") << imeiA << imeiA;
        QTest::newRow("spaces and hyphens") << "49-0154 2032-37518" << imeiA;
        QTest::newRow("letters and a colon") << "IMEI: 49a0"
                                             << "490";
        QTest::newRow("17 digits") << "12345678901234567"
                                   << "123456789012345";
        QTest::newRow("digits after the fifteenth among letters") << "1234567890 12345 x 678"
                                                                  << "123456789012345";
        // The full-width digit is not ASCII, so it vanishes rather than being converted.
        QTest::newRow("full-width digit") << QString::fromUtf8("12\uFF134") << "124";
        QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("1\u06623") << "13";
        // An ASCII digit carrying a combining mark is dropped along with the mark, so only the 2
        // remains.
        QTest::newRow("digit with a combining mark") << QString::fromUtf8("1\u03012") << "2";
        QTest::newRow("empty") << ""
                               << "";
    }
    void reductionKeepsTheFirstFifteenAsciiDigits() {
        QFETCH(QString, text);
        QFETCH(QString, reduced);
        QCOMPARE(velk::reduceIMEI(text), reduced);
    }

    // Every character but the last four becomes an asterisk; four or fewer are shown whole, and
    // empty stays empty.
    void maskShowsTheLastFourCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("four") << "1234"
                              << "1234";
        QTest::newRow("five") << "12345"
                              << "*2345";
        // Fifteen digits give eleven asterisks followed by 7518.
        QTest::newRow("an IMEI") << imeiA << "***********7518";
    }
    void maskShowsTheLastFourCharacters() {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(velk::maskIMEI(text), masked);
    }

    // Blank text, including tabs and no-break spaces, is none rather than invalid; surrounding
    // blanks are ignored, and anything else must be a full number that passes the check digit.
    void validityOfAField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ImeiValidity>("validity");
        QTest::newRow("empty") << "" << ImeiValidity::none;
        QTest::newRow("blanks only") << " \t\u00A0" << ImeiValidity::none;
        QTest::newRow("valid") << imeiA << ImeiValidity::valid;
        QTest::newRow("valid between blanks") << " " + imeiA + "\t" << ImeiValidity::valid;
        QTest::newRow("partial") << "4901" << ImeiValidity::invalid;
        // Only the last digit differs from imeiA, so only the Luhn check rejects it.
        QTest::newRow("wrong check digit") << "490154203237519" << ImeiValidity::invalid;
    }
    void validityOfAField() {
        QFETCH(QString, text);
        QFETCH(ImeiValidity, validity);
        QCOMPARE(velk::imeiValidity(text), validity);
    }

    // A candidate is a standalone run of exactly fifteen ASCII digits, or the same digits in
    // 2-6-6-1 groups split by one space or one hyphen, and it must pass the check digit.
    void candidatesInRecognisedText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("candidates");
        QTest::newRow("a run of fifteen") << imeiA << QStringList{imeiA};
        QTest::newRow("behind a label") << "IMEI: " + imeiA << QStringList{imeiA};
        QTest::newRow("wrong check digit") << "490154203237519" << QStringList{};
        QTest::newRow("14 digits") << imeiA.left(14) << QStringList{};
        QTest::newRow("a run of 16") << imeiA + "0" << QStringList{};
        // Fifteen digits inside a longer run are not taken, because the run must be bounded by
        // non-digits.
        QTest::newRow("fifteen inside a longer run") << "12" + imeiA << QStringList{};
        // A number that occurs twice is reported once.
        QTest::newRow("the same number twice") << imeiA + " and " + imeiA << QStringList{imeiA};
        QTest::newRow("standalone and in groups") << imeiA + " / 49 015420 323751 8" << QStringList{imeiA};
        QTest::newRow("groups 2-6-6-1 with spaces") << "49 015420 323751 8" << QStringList{imeiA};
        QTest::newRow("groups with hyphens") << "49-015420-323751-8" << QStringList{imeiA};
        // Separators are strict: two spaces, a colon and space, slashes or en dashes all break the
        // grouping.
        QTest::newRow("groups with two spaces") << "49  015420  323751  8" << QStringList{};
        QTest::newRow("groups with colon and space") << "49: 015420: 323751: 8" << QStringList{};
        QTest::newRow("groups with slashes") << "49/015420/323751/8" << QStringList{};
        QTest::newRow("groups with en dashes")
            << QString::fromUtf8("49\u2013015420\u2013323751\u20138") << QStringList{};
        // A single 4 followed by fourteen digits is neither a grouping nor a full run, so nothing
        // is found.
        QTest::newRow("one digit does not start a number") << "4 " + imeiA.mid(1) << QStringList{};
        // A run of fourteen followed by one separated digit is accepted and joined into imeiA.
        QTest::newRow("fourteen digits and one") << imeiA.left(14) + " 8" << QStringList{imeiA};
        // The label's digit 2 does not join the groups, which start at 35 and give imeiB.
        QTest::newRow("label digit before groups") << "IMEI 2 35 209900 176148 1" << QStringList{imeiB};
        // Non-ASCII digits never form a candidate, whether they make up the whole number or just
        // one digit of it.
        QTest::newRow("full-width digits")
            << QString::fromUtf8("\uFF14\uFF19\uFF10\uFF11\uFF15\uFF14\uFF12\uFF10"
                                 "\uFF13\uFF12\uFF13\uFF17\uFF15\uFF11\uFF18")
            << QStringList{};
        QTest::newRow("Arabic-Indic digits")
            << QString::fromUtf8(
                   "\u0664\u0669\u0660\u0661\u0665\u0664\u0662\u0660\u0663\u0662\u0663\u0667\u0665"
                   "\u0661\u0668")
            << QStringList{};
        QTest::newRow("one full-width digit among fifteen")
            << imeiA.left(14) + QString::fromUtf8("\uFF18") << QStringList{};
        // Several numbers come back in the order they appear.
        QTest::newRow("two IMEIs") << "IMEI 1: " + imeiA + " IMEI 2: " + imeiB << QStringList{imeiA, imeiB};
        QTest::newRow("two IMEIs in groups")
            << "49 015420 323751 8, 35 209900 176148 1" << QStringList{imeiA, imeiB};
        // Standalone runs are listed before grouped numbers whatever their place in the text, so
        // imeiA comes first although the grouped imeiB is written first.
        QTest::newRow("standalone runs before groups")
            << "35 209900 176148 1 " + imeiA << QStringList{imeiA, imeiB};
        QTest::newRow("no digits") << "Settings" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void candidatesInRecognisedText() {
        QFETCH(QString, text);
        QFETCH(QStringList, candidates);
        QCOMPARE(velk::imeiCandidates(text), candidates);
    }

    // Barcode payloads and recognised text are both searched; a barcode with no text and other
    // items add nothing.
    void candidatesOfScannedItems_data() {
        QTest::addColumn<QList<ScannedItem>>("items");
        QTest::addColumn<QStringList>("candidates");
        QTest::newRow("barcode") << QList{ScannedItem::barcode(imeiA, "Code128")} << QStringList{imeiA};
        // Barcode payloads go through the same search, so a label before the digits is allowed.
        QTest::newRow("barcode with a label")
            << QList{ScannedItem::barcode("IMEI:" + imeiA)} << QStringList{imeiA};
        QTest::newRow("text in groups")
            << QList{ScannedItem::text("IMEI 49 015420 323751 8")} << QStringList{imeiA};
        QTest::newRow("barcode without text") << QList{ScannedItem::barcode(std::nullopt)} << QStringList{};
        QTest::newRow("other item") << QList{ScannedItem::other()} << QStringList{};
        QTest::newRow("two items, two IMEIs")
            << QList{ScannedItem::barcode(imeiA), ScannedItem::other(), ScannedItem::text(imeiB)}
            << QStringList{imeiA, imeiB};
        // Candidates are gathered item by item without removing repeats across items, so the same
        // number from two items appears twice.
        QTest::newRow("barcode and the digits beside it")
            << QList{ScannedItem::barcode(imeiA), ScannedItem::text("IMEI " + imeiA)}
            << QStringList{imeiA, imeiA};
        // Text with a wrong check digit and a non-numeric barcode give nothing.
        QTest::newRow("nothing valid")
            << QList{ScannedItem::text("490154203237519"), ScannedItem::barcode("x")} << QStringList{};
    }
    void candidatesOfScannedItems() {
        QFETCH(QList<ScannedItem>, items);
        QFETCH(QStringList, candidates);
        QCOMPARE(velk::collectCandidates(items), candidates);
    }

    void typingRecordsTest55OnTheFifteenthDigit() {
        velk::TestEnvironment t;
        velk::ImeiEntry entry(t.store);
        // Grows IMEI 1 one digit at a time; every change syncs the settings, and the result
        // appears only when the fifteenth digit makes the number valid.
        for (int n = 1; n <= 15; ++n) {
            const int syncs = t.fake.settings.syncCount();
            t.store.setImei1(imeiA.left(n));
            QVERIFY(t.fake.settings.syncCount() > syncs); // saved at every change
            QCOMPARE(t.store.result(55).has_value(), n == 15);
        }
        // The result is a pass confirmed by the operator, stamped with the fake clock's current
        // time.
        const velk::TestResult result = *t.store.result(55);
        QCOMPARE(result.status, TestStatus::pass);
        QCOMPARE(result.value, valueA);
        QCOMPARE(result.observation, observation);
        QCOMPARE(result.method, TestMethod::operatorConfirmed);
        QCOMPARE(result.ts, t.fake.clock.nowMs());
    }

    void fieldsAreReducedInTheStore() {
        velk::TestEnvironment t;
        velk::ImeiEntry entry(t.store);
        // With the entry present, the stored text is reduced: the label, hyphens and spaces go,
        // and the trailing 99 falls beyond fifteen digits.
        t.store.setImei1("IMEI 49-0154 2032 37518 99");
        QCOMPARE(t.store.imei1(), imeiA);
        QCOMPARE(t.store.result(55)->value, valueA);
        // The full-width digit and the letter are dropped, leaving 35.
        t.store.setImei2(QString::fromUtf8("35\uFF12x"));
        QCOMPARE(t.store.imei2(), QStringLiteral("35"));
    }

    void secondImeiFollowsInTheValue() {
        velk::TestEnvironment t;
        velk::ImeiEntry entry(t.store);
        t.store.setImei1(imeiA);
        // Later changes are timed from this stamp by moving the fake clock forward.
        const qint64 first = t.store.result(55)->ts;

        t.fake.clock.setNow(first + 1000);
        // A valid IMEI 2 adds a suffix to the value, and the result is restamped with the new
        // time.
        t.store.setImei2(imeiB);
        QCOMPARE(t.store.result(55)->value, valueA + " + IMEI 2");
        QCOMPARE(t.store.result(55)->ts, first + 1000);

        t.fake.clock.setNow(first + 2000);
        // When IMEI 2 turns invalid, the suffix goes and the result is restamped; the result
        // itself stays because IMEI 1 is still valid.
        t.store.setImei2(imeiB.left(14));
        QCOMPARE(t.store.result(55)->value, valueA);
        QCOMPARE(t.store.result(55)->ts, first + 2000);

        // Editing IMEI 2 while it stays invalid changes nothing of the result, but saves.
        t.fake.clock.setNow(first + 3000);
        const int syncs = t.fake.settings.syncCount();
        t.store.setImei2(imeiB.left(3));
        QCOMPARE(t.store.result(55)->ts, first + 2000);
        QVERIFY(t.fake.settings.syncCount() > syncs);
    }

    void resultWithTheSameValueStays() {
        velk::TestEnvironment t;
        // A result recorded beforehand: a fail carrying the very value the entry would write.
        t.store.record(55, TestStatus::fail, valueA);
        const qint64 ts = t.store.result(55)->ts;
        velk::ImeiEntry entry(t.store);
        t.fake.clock.setNow(ts + 1000);
        // Because the computed value equals the stored one, the entry keeps the fail and its time
        // rather than writing a pass.
        t.store.setImei1(imeiA);
        QCOMPARE(t.store.result(55)->status, TestStatus::fail);
        QCOMPARE(t.store.result(55)->ts, ts);
    }

    // Each edit makes IMEI 1 invalid: too short, a wrong check digit, or empty.
    void imei1NoLongerValidRemovesTheResult_data() {
        QTest::addColumn<QString>("edited");
        QTest::newRow("a digit deleted") << imeiA.left(14);
        QTest::newRow("check digit changed") << imeiA.left(14) + "9";
        QTest::newRow("emptied") << "";
    }
    void imei1NoLongerValidRemovesTheResult() {
        QFETCH(QString, edited);
        velk::TestEnvironment t;
        velk::ImeiEntry entry(t.store);
        t.store.setImei1(imeiA);
        QVERIFY(t.store.result(55));
        const int syncs = t.fake.settings.syncCount();
        // The result is removed, and the change is still saved.
        t.store.setImei1(edited);
        QVERIFY(!t.store.result(55));
        QVERIFY(t.fake.settings.syncCount() > syncs);
    }

    // Test 55 depends on IMEI 1, so a valid second number with a partial first records nothing.
    void validImei2AloneRecordsNothing() {
        velk::TestEnvironment t;
        velk::ImeiEntry entry(t.store);
        t.store.setImei1("4901");
        t.store.setImei2(imeiB);
        QVERIFY(!t.store.result(55));
    }

    // Reduction comes from the entry, not the store: set before the entry exists, IMEI 2 keeps its
    // letter, and making the entry neither rewrites it nor saves nor records.
    void makingTheEntryRecordsAndSavesNothing() {
        velk::TestEnvironment t;
        t.store.setImei1(imeiA);
        t.store.setImei2("35x");
        const int syncs = t.fake.settings.syncCount();
        velk::ImeiEntry entry(t.store);
        QCOMPARE(t.fake.settings.syncCount(), syncs);
        QVERIFY(!t.store.result(55));
        QCOMPARE(t.store.imei2(), QStringLiteral("35x"));
    }

    // Rows give the fields before a scan, the candidates, the fields after it and the expected
    // note; earlier is the note that stays when nothing is taken.
    void scannedNumbersFillTheFields_data() {
        QTest::addColumn<QString>("imei1");
        QTest::addColumn<QString>("imei2");
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QString>("imei1After");
        QTest::addColumn<QString>("imei2After");
        QTest::addColumn<QString>("note");
        const QString earlier = QStringLiteral("earlier note");
        // Each candidate fills the first field that is not yet valid, skipping numbers already in
        // a field; the note names the last field filled, masked.
        QTest::newRow("both empty, two numbers")
            << ""
            << "" << QStringList{imeiA, imeiB} << imeiA << imeiB << "IMEI 2 captured: ***********1481";
        QTest::newRow("one number twice") << ""
                                          << "" << QStringList{imeiA, imeiA} << imeiA << ""
                                          << "IMEI 1 captured: ***********7518";
        // A partial IMEI 1 is not valid, so a scanned number replaces it.
        QTest::newRow("partial IMEI 1 replaced") << "4901"
                                                 << "" << QStringList{imeiB} << imeiB << ""
                                                 << "IMEI 1 captured: ***********1481";
        QTest::newRow("invalid IMEI 2 replaced")
            << imeiA << "35" << QStringList{imeiB} << imeiA << imeiB << "IMEI 2 captured: ***********1481";
        QTest::newRow("number already in IMEI 1 skipped") << imeiA << "" << QStringList{imeiA, imeiB} << imeiA
                                                          << imeiB << "IMEI 2 captured: ***********1481";
        QTest::newRow("number already in IMEI 2 skipped")
            << "" << imeiB << QStringList{imeiB} << "" << imeiB << earlier;
        // Once both fields are filled, further candidates are ignored.
        QTest::newRow("third number skipped")
            << ""
            << "" << QStringList{imeiA, imeiB, imeiC} << imeiA << imeiB << "IMEI 2 captured: ***********1481";
        // With both fields already valid, nothing changes and the earlier note stays.
        QTest::newRow("both valid: ignored")
            << imeiA << imeiB << QStringList{imeiC} << imeiA << imeiB << earlier;
    }
    void scannedNumbersFillTheFields() {
        QFETCH(QString, imei1);
        QFETCH(QString, imei2);
        QFETCH(QStringList, candidates);
        QFETCH(QString, imei1After);
        QFETCH(QString, imei2After);
        QFETCH(QString, note);
        velk::TestEnvironment t;
        t.store.setImei1(imei1);
        t.store.setImei2(imei2);
        velk::ImeiEntry entry(t.store);
        // The note is set beforehand so that rows capturing nothing can show it left as it was.
        entry.setScanNote(QStringLiteral("earlier note"));
        entry.handleScanned(candidates);
        QCOMPARE(t.store.imei1(), imei1After);
        QCOMPARE(t.store.imei2(), imei2After);
        QCOMPARE(entry.scanNote(), note);
    }

    void scannedNumbersAreRecordedAndSaved() {
        velk::TestEnvironment t;
        velk::ImeiEntry entry(t.store);
        const int syncs = t.fake.settings.syncCount();
        // Filling the fields from a scan records test 55 with the IMEI 2 suffix and saves, just as
        // typing does.
        entry.handleScanned({imeiA, imeiB});
        QCOMPARE(t.store.result(55)->value, valueA + " + IMEI 2");
        QVERIFY(t.fake.settings.syncCount() > syncs);
    }
};

// Expands to this test program's main; the moc include builds the Q_OBJECT code declared in this
// file.
VELK_TEST_MAIN(TestImeiEntry)
#include "TestImeiEntry.moc"
