/*
 * Checks that velk::fixedText and velk::wholeNumber give the same text as printf's "%.*f" for
 * rounding ties, negative zero, very large values and infinities, and that switching the numeric
 * locale to one with a decimal comma leaves them unchanged. It also checks that
 * velk::decimalInteger accepts an optional sign followed by digits and rejects everything else,
 * including values beyond qint64.
 */
#include "results/NumberText.h"
#include "support/TestMain.h"

#include <QObject>
#include <QTest>
#include <clocale>
#include <cstdio>

// Numbers in shown and recorded texts print exactly as the C library's printf prints them in the
// C locale, whatever locale the process runs in.
class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    void fixedTextPrintsAsPrintf_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("one decimal") << 5.6 << 1 << "5.6";
        QTest::newRow("rounded up") << 0.999999999 << 1 << "1.0";
        QTest::newRow("no decimals") << 127.6 << 0 << "128";
        QTest::newRow("zero") << 0.0 << 1 << "0.0";
        // The tie rows hold values that are exact in binary, such as 0.125 and 5.25, so printf
        // resolves them to the even last digit.
        QTest::newRow("two decimals, tie to even") << 0.125 << 2 << "0.12";
        QTest::newRow("two decimals, tie up to even") << 0.375 << 2 << "0.38";
        QTest::newRow("tie of a tenth") << 5.25 << 1 << "5.2";
        QTest::newRow("not a tie in binary") << 0.35 << 1 << "0.3"; // 0.34999...
        QTest::newRow("116.5 to even") << 116.5 << 0 << "116";
        QTest::newRow("2.5 to even") << 2.5 << 0 << "2";
        QTest::newRow("1.5 to even") << 1.5 << 0 << "2";
        QTest::newRow("0.5 to even") << 0.5 << 0 << "0";
        QTest::newRow("just above a half") << 2.5000001 << 0 << "3";
        QTest::newRow("negative zero, two decimals") << -0.0 << 2 << "-0.00";
        QTest::newRow("negative zero") << -0.0 << 0 << "-0";
        QTest::newRow("negative fraction to -0") << -0.4 << 0 << "-0";
        QTest::newRow("negative half to -0") << -0.5 << 0 << "-0";
        QTest::newRow("negative half to even") << -3.5 << 0 << "-4";
        QTest::newRow("-43.5") << -43.5 << 0 << "-44";
        QTest::newRow("-1.25 to even") << -1.25 << 1 << "-1.2";
        QTest::newRow("large") << 1e20 << 0 << "100000000000000000000";
        // An empty text means only the printf comparison runs, since this value prints as a long
        // run of digits.
        QTest::newRow("largest double") << 1.7976931348623157e308 << 1 << QString();
        QTest::newRow("infinity") << qInf() << 2 << "inf";
        QTest::newRow("negative infinity") << -qInf() << 0 << "-inf";
    }
    void fixedTextPrintsAsPrintf() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);

        char expected[512];
        // The expected text is built before the numeric locale is switched below.
        std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
        // Only rows with a written text are also compared against it, which pins the printf result
        // itself for those rows.
        if (!text.isEmpty())
            QCOMPARE(velk::fixedText(value, decimals), text);
        QCOMPARE(velk::fixedText(value, decimals), QString::fromLatin1(expected));
        // wholeNumber is checked only on rows with no decimals, against the same printf text.
        if (decimals == 0)
            QCOMPARE(velk::wholeNumber(value), QString::fromLatin1(expected));

        // A locale with a decimal comma changes printf, never these texts.
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
            const QString inGerman = velk::fixedText(value, decimals);
            // The locale is restored before comparing, because a failing QCOMPARE returns from the
            // function and would otherwise leave the comma locale active for later rows.
            std::setlocale(LC_NUMERIC, "C");
            QCOMPARE(inGerman, QString::fromLatin1(expected));
        }
    }

    void decimalIntegerTakesOnlyDigits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "42" << qint64(42) << true;
        QTest::newRow("signed") << "-7" << qint64(-7) << true;
        QTest::newRow("plus") << "+7" << qint64(7) << true;
        // Only one leading sign is allowed, and no spaces.
        QTest::newRow("plus minus") << "+-7" << qint64(0) << false;
        QTest::newRow("space") << " 7" << qint64(0) << false;
        QTest::newRow("empty") << "" << qint64(0) << false;
        // Twenty nines exceed the qint64 range, so the text is rejected instead of being wrapped
        // or clamped.
        QTest::newRow("out of range") << "99999999999999999999" << qint64(0) << false;
    }
    void decimalIntegerTakesOnlyDigits() {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QFETCH(bool, valid);
        const std::optional<qint64> read = velk::decimalInteger(text);
        QCOMPARE(read.has_value(), valid);
        if (valid)
            QCOMPARE(*read, value);
    }
};

VELK_TEST_MAIN(TestNumberText)
#include "TestNumberText.moc"
