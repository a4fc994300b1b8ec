/*
 * Checks the JSON document that velk::ResultStore builds for upload and saves locally, using a
 * FakePlatform whose clock, system info and settings the tests control. The tests cover the fixed
 * set of keys on a fresh store, the order and trimming of result rows, which IMEIs are sent, the
 * optional pairing code, a time stamp that follows the clock, and the saved form that keeps the
 * code apart from the document.
 */
#include "results/ResultStore.h"
#include "support/FakePlatform.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>

using velk::TestMethod;
using velk::TestStatus;

class TestPayload : public QObject {
    Q_OBJECT

private slots:
    // A fresh store gives exactly these 18 keys. Its cosmetic time stamp equals the clock's
    // current time, and the device fields come from the fake platform.
    void freshStoreGivesEighteenKeys() {
        velk::FakePlatform fake;
        fake.clock.setNow(1'702'700'000'123);
        velk::ResultStore store(fake.platform());
        const QJsonObject document = store.payload();

        QCOMPARE(document.size(), 18);
        const QJsonObject expected{
            {"app", "velk-diag"},
            {"platform", "ios"},
            {"version", "1.0"},
            {"operator", ""},
            {"shop_id", ""},
            {"cosmetic", QJsonArray()},
            {"cosmetic_ts", qint64(1'702'700'000'123)},
            {"lcd", "Unknown"},
            {"condition_done", false},
            {"submitted", false},
            {"manufacturer", "Apple"},
            {"model", "iPhone14,2"},
            {"os", "17.4"},
            {"parts_display", "Not checked"},
            {"parts_battery", "Not checked"},
            {"imei1", ""},
            {"imei2", ""},
            {"results", QJsonArray()},
        };
        QCOMPARE(document, expected);
    }

    // Rows are recorded out of order as 54, 4, 23 and come out sorted as 4, 23, 54.
    void resultsGoOutByAscendingIdWithTheObservationCut() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        // At 200 characters the value is not shortened, while the observation is.
        const QString longValue(200, QLatin1Char('v'));
        // 119 letters and then an accented letter written as two code points: one character.
        const QString observation = QString(119, QLatin1Char('o')) + QString::fromUtf8("e\xcc\x81") + "tail";
        fake.clock.setNow(10);
        store.record(54, TestStatus::pass, longValue, observation, TestMethod::automated);
        store.record(4, TestStatus::na);
        store.record(23, TestStatus::blocked);

        const QJsonArray rows = store.payload().value("results").toArray();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].toObject().value("test_id").toInteger(), 4);
        QCOMPARE(rows[1].toObject().value("test_id").toInteger(), 23);
        QCOMPARE(rows[1].toObject().value("status").toString(), QStringLiteral("BLOCKED"));
        const QJsonObject row = rows[2].toObject();
        // The observation is cut to 121 code units. That is 119 letters plus the two code points
        // of the accented letter, so the letter stays whole and only "tail" is dropped. The
        // automated method is written as "apk-automated", and ts is the clock at record time,
        // which is 10.
        QCOMPARE(row, (QJsonObject{{"test_id", 54},
                                   {"status", "PASS"},
                                   {"value", longValue},
                                   {"observation", observation.left(121)},
                                   {"method", "apk-automated"},
                                   {"ts", 10}}));
    }

    // The wrong-check-digit row differs from the valid one only in its last digit.
    void imeisGoOutOnlyWhenValid_data() {
        QTest::addColumn<QString>("imei");
        QTest::addColumn<QString>("sent");
        QTest::newRow("valid") << "490154203237518"
                               << "490154203237518";
        QTest::newRow("wrong check digit") << "490154203237519"
                                           << "";
        QTest::newRow("too short") << "4901542"
                                   << "";
    }
    // An invalid IMEI goes out as an empty string, but the store still returns what was set.
    void imeisGoOutOnlyWhenValid() {
        QFETCH(QString, imei);
        QFETCH(QString, sent);
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        store.setImei1(imei);
        store.setImei2(imei);
        const QJsonObject document = store.payload();
        QCOMPARE(document.value("imei1").toString(), sent);
        QCOMPARE(document.value("imei2").toString(), sent);
        QCOMPARE(store.imei1(), imei);
    }

    // Passing a code adds a 19th key, with surrounding spaces kept as given.
    void codeIsAddedUntouched() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        const QJsonObject document = store.payload(QStringLiteral(" ab12 "));
        QCOMPARE(document.size(), 19);
        QCOMPARE(document.value("code").toString(), QStringLiteral(" ab12 "));
    }

    // With the platform's app version removed, the version still reads "1.0". Each payload call
    // reads the clock again, so advancing it by 1000 ms moves cosmetic_ts by exactly 1000.
    void timeStampFollowsTheClockAndVersionFallsBack() {
        velk::FakePlatform fake;
        fake.system.appVersion.reset();
        velk::ResultStore store(fake.platform());
        const qint64 first = store.payload().value("cosmetic_ts").toInteger();
        fake.clock.setNow(fake.clock.nowMs() + 1000);
        QCOMPARE(store.payload().value("cosmetic_ts").toInteger(), first + 1000);
        QCOMPARE(store.payload().value("version").toString(), QStringLiteral("1.0"));
    }

    // save writes the document under ResultStore::key and keeps the pairing code separately under
    // key + ".code", never inside the document.
    void savedStateIsTheDocumentWithoutCode() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        store.setPairingCode(QStringLiteral("ZX81"));
        store.setCosmetic({{"Corners", "Chip", "minor", "left top"}});
        store.save();
        const QByteArray saved = *fake.settings.data(velk::ResultStore::key);
        // Indented JSON would contain newlines and ": " separators, so their absence shows the
        // compact form.
        QVERIFY(!saved.contains('\n') && !saved.contains(": ")); // compact
        const QJsonObject document = QJsonDocument::fromJson(saved).object();
        QVERIFY(!document.contains("code"));
        QCOMPARE(
            document.value("cosmetic").toArray().first().toObject(),
            (QJsonObject{
                {"panel", "Corners"}, {"category", "Chip"}, {"severity", "minor"}, {"note", "left top"}}));
        QCOMPARE(fake.settings.text(velk::ResultStore::key + ".code"), QStringLiteral("ZX81"));
        // The time stamp reads back as LongLong, the type QJsonValue gives a number written as an
        // integer, so it did not turn into a floating value when saved.
        QVERIFY(QJsonDocument::fromJson(saved).object().value("cosmetic_ts").toVariant().typeId() ==
                QMetaType::LongLong);
    }
};

VELK_TEST_MAIN(TestPayload)
#include "TestPayload.moc"
