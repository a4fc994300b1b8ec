#include "results/Catalogue.h"
#include "results/Imei.h"
#include "results/TestStatus.h"
#include "support/TestMain.h"

#include <QSet>

class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void catalogueHoldsTheFixedRowsInOrder() {
        const auto& rows = velk::catalogue();
        QCOMPARE(rows.size(), 78);
        QCOMPARE(rows.first(), (velk::QTest{1, QStringLiteral("Display illumination & brightness"),
                                            QStringLiteral("Display")}));
        QCOMPARE(rows.last(), (velk::QTest{82, QStringLiteral("Stolen / blacklisted IMEI check (KYM)"),
                                           QStringLiteral("Security")}));

        QSet<qint64> ids;
        for (const auto& test : rows)
            ids.insert(test.id);
        QCOMPARE(ids.size(), 78);
        for (qint64 id = 1; id <= 82; ++id)
            QCOMPARE(ids.contains(id), id != 29 && id != 53 && id != 56 && id != 69);

        // Test 23 sits after 75, not after 80.
        qsizetype at23 = -1, at75 = -1;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i].id == 23)
                at23 = i;
            if (rows[i].id == 75)
                at75 = i;
        }
        QCOMPARE(at23, at75 + 1);
    }

    void groupsComeInOrderOfFirstAppearance() {
        const QStringList expected = {
            "Display",      "Camera",          "Audio",    "Sensors", "Biometrics", "Storage & Identity",
            "Connectivity", "Battery & Ports", "Cosmetic", "Security"};
        QCOMPARE(velk::catalogueGroups(), expected);

        QList<qint64> connectivity;
        for (const auto& test : velk::testsInGroup(QStringLiteral("Connectivity")))
            connectivity.append(test.id);
        QCOMPARE(connectivity, (QList<qint64>{42, 43, 44, 45, 47, 48, 49, 50, 59, 62, 63, 72, 46, 60, 61}));

        const QList<int> sizes = {12, 8, 8, 7, 2, 6, 15, 14, 3, 3};
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(velk::testsInGroup(expected[i]).size(), sizes[i]);
    }

    void statusTextsConvertBothWays_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status"); // -1: none
        QTest::newRow("PASS") << "PASS" << int(velk::TestStatus::pass);
        QTest::newRow("FAIL") << "FAIL" << int(velk::TestStatus::fail);
        QTest::newRow("NOT_APPLICABLE") << "NOT_APPLICABLE" << int(velk::TestStatus::na);
        QTest::newRow("UNSUPPORTED") << "UNSUPPORTED" << int(velk::TestStatus::unsupported);
        QTest::newRow("INCONCLUSIVE") << "INCONCLUSIVE" << int(velk::TestStatus::inconclusive);
        QTest::newRow("BLOCKED") << "BLOCKED" << int(velk::TestStatus::blocked);
        QTest::newRow("chip text N/A") << "N/A" << -1;
        QTest::newRow("lower case") << "not_applicable" << -1;
        QTest::newRow("trailing blank") << "PASS " << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void statusTextsConvertBothWays() {
        QFETCH(QString, text);
        QFETCH(int, status);
        const auto converted = velk::testStatusFromRaw(text);
        if (status < 0) {
            QVERIFY(!converted);
            return;
        }
        QVERIFY(converted);
        QCOMPARE(int(*converted), status);
        QCOMPARE(velk::rawValue(*converted), text);
    }

    void methodTextsConvertBothWays() {
        QCOMPARE(velk::rawValue(velk::TestMethod::automated), QStringLiteral("apk-automated"));
        QCOMPARE(velk::rawValue(velk::TestMethod::operatorConfirmed),
                 QStringLiteral("apk-operator-confirmed"));
        QCOMPARE(velk::testMethodFromRaw(QStringLiteral("apk-automated")), velk::TestMethod::automated);
        QCOMPARE(velk::testMethodFromRaw(QStringLiteral("apk-operator-confirmed")),
                 velk::TestMethod::operatorConfirmed);
        QVERIFY(!velk::testMethodFromRaw(QStringLiteral("automated")));
        QVERIFY(!velk::testMethodFromRaw(QStringLiteral("APK-AUTOMATED")));
    }

    void imeiRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << "490154203237518" << true;
        QTest::newRow("fifteen zeros") << "000000000000000" << true;
        QTest::newRow("any reporting body") << "999999999999994" << true;
        QTest::newRow("last digit changed") << "490154203237519" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("14 digits") << "49015420323751" << false;
        QTest::newRow("16 digits") << "4901542032375180" << false;
        QTest::newRow("blank inside") << "4901542 03237518" << false;
        QTest::newRow("blank around") << " 490154203237518" << false;
        QTest::newRow("trailing line break") << "490154203237518\n" << false;
        QTest::newRow("full-width digit") << QString::fromUtf8("49015420323751\xef\xbc\x98") << false;
        QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("49015420323751\xd9\xa8") << false;
        QTest::newRow("digit with combining mark") << QString::fromUtf8("49015420323751"
                                                                        "8\xcc\x81")
                                                   << false;
        QTest::newRow("letter") << "49015420323751a" << false;
    }
    void imeiRule() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(velk::isValidIMEI(text), valid);
    }
};

VELK_TEST_MAIN(TestCatalogue)
#include "TestCatalogue.moc"
