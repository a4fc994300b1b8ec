/*
 * Checks the table of instruction sentences keyed by test id: its exact key set, that its keys
 * belong to the catalogue, that every sentence is printable ASCII, which catalogue tests have
 * none, a few sentences word for word, and that the table is built once. testInstructions()
 * returns the table by reference, and testInstruction() looks up one id in it, giving nullopt for
 * an id without a sentence.
 */
#include "components/TestInstructions.h"
#include "results/Catalogue.h"
#include "support/TestMain.h"

#include <QSet>
#include <algorithm>

class TestTestInstructions : public QObject {
    Q_OBJECT

private slots:
    void tableHoldsTheSentencesOfTheirTests() {
        const QHash<qint64, QString>& table = velk::testInstructions();
        // The count follows from the ranges below: 22 ids from 1 to 22, 26 from 25 to 50, 7 from
        // 70 to 76 and 6 single ids make 61.
        QCOMPARE(table.size(), 61);

        QSet<qint64> expected;
        for (qint64 id = 1; id <= 22; ++id)
            expected.insert(id);
        for (qint64 id = 25; id <= 50; ++id)
            expected.insert(id);
        for (qint64 id = 70; id <= 76; ++id)
            expected.insert(id);
        expected.unite(QSet<qint64>{58, 60, 61, 66, 81, 82});
        // Comparing sets, not only sizes, fails on any id that is added, dropped or swapped, even
        // when the count stays 61.
        QCOMPARE(QSet<qint64>(table.keyBegin(), table.keyEnd()), expected);

        // Every id but 29 is a catalogue test.
        for (qint64 id : table.keys())
            QVERIFY2(velk::catalogueTest(id) || id == 29, qPrintable(QString::number(id)));
        // Checked both ways: id 29 has a sentence, yet catalogueTest finds nothing for it.
        QVERIFY(!velk::catalogueTest(29));

        for (const QString& text : table) {
            // Each character must lie from 0x20 to 0x7E, so a tab, a line break or any non-ASCII
            // letter or symbol fails the check, and the failure names the sentence.
            QVERIFY(!text.isEmpty());
            for (QChar c : text)
                QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7F, qPrintable(text));
        }
    }

    void catalogueTestsWithoutASentenceGetNone() {
        QList<qint64> without;
        for (const velk::QTest& test : velk::catalogue())
            if (!velk::testInstruction(test.id))
                without.append(test.id);
        // Sorted so that the catalogue's own order plays no part; the 18 ids listed are exactly
        // the catalogue tests for which testInstruction returns nullopt.
        std::sort(without.begin(), without.end());
        QCOMPARE(without,
                 (QList<qint64>{23, 24, 51, 52, 54, 55, 57, 59, 62, 63, 64, 65, 67, 68, 77, 78, 79, 80}));
        // Ids found neither in the table nor in the catalogue also give nullopt, not an empty
        // string.
        QCOMPARE(velk::testInstruction(0), std::nullopt);
        QCOMPARE(velk::testInstruction(999), std::nullopt);
    }

    void sentencesAreAsWritten_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("first")
            << qint64(1)
            << "Open the full-screen colour test and tap through every colour. Brightness must "
               "look even, no dark or dim patch.";
        QTest::newRow("IMEI, with the stolen-phone portal")
            << qint64(82)
            << "Dial *#06# to read the IMEI, check it on your country's stolen-phone portal (India: "
               "www.ceir.gov.in), and confirm it is clean.";
        QTest::newRow("outside the catalogue")
            << qint64(29) << "Inspect the phone: iPhone 7 and newer have no headphone jack.";
        // The sentence must come back with its % unchanged, so it is not treated as a format
        // placeholder.
        QTest::newRow("with a percent sign")
            << qint64(66)
            << "Charging speed is measured by the app as % per minute while the charger is connected.";
        QTest::newRow("last")
            << qint64(81)
            << "Read Settings > General > About > Parts and Service History and choose what it "
               "says for the display.";
    }

    void sentencesAreAsWritten() {
        QFETCH(qint64, id);
        QFETCH(QString, text);
        QCOMPARE(velk::testInstruction(id), std::optional<QString>(text));
    }

    void tableIsBuiltOnce() {
        // Taking the address on two calls shows that the same table object comes back each time.
        const QHash<qint64, QString>* first = &velk::testInstructions();
        QCOMPARE(&velk::testInstructions(), first);
        // A lookup through testInstruction agrees with reading the table directly.
        QCOMPARE(velk::testInstruction(15), std::optional<QString>(first->value(15)));
    }
};

VELK_TEST_MAIN(TestTestInstructions)
#include "TestTestInstructions.moc"
