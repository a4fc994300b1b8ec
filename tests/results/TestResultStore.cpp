/*
 * Unit tests for velk::ResultStore, run against a FakePlatform whose settings and clock the tests
 * read and set directly. Each test builds a fresh fake and store, then drives the store through
 * record, markRan, markAbsent, clear, resetAll, save and the field setters. It then checks the
 * getters, the signal counts, the fake's sync count and the JSON document last synced. In these
 * tests record, clear, resetAll and save reach the settings, while the field setters and the ran
 * and absent marks stay in memory. Restart tests build a second store on the same fake to see what
 * loading brings back, and damage tests seed the settings before construction.
 */
#include "results/ResultStore.h"
#include "support/FakePlatform.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <memory>

using velk::TestMethod;
using velk::TestStatus;

namespace {

// Settings key of the store's JSON document; the pairing code and IMEI entries live beside it
// under this key plus ".code", ".imei1" or ".imei2".
const QString stateKey = QStringLiteral("velk.diag.state.v1");

QJsonObject savedDocument(velk::FakePlatform& fake) {
    // A missing entry becomes an empty byte array, which parses to a null document whose object()
    // is empty, so checks on an unsaved store read as absent keys instead of failing to parse.
    return QJsonDocument::fromJson(fake.settings.data(stateKey).value_or(QByteArray())).object();
}

} // namespace

class TestResultStore : public QObject {
    Q_OBJECT

private slots:
    // Empty settings give blank texts, "Unknown" for the LCD and "Not checked" for both parts.
    void freshStoreHoldsTheDefaults() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        QCOMPARE(store.doneCount(), 0);
        QVERIFY(store.results().isEmpty());
        QVERIFY(store.operatorName().isEmpty());
        QVERIFY(store.shopId().isEmpty());
        QVERIFY(store.cosmetic().isEmpty());
        QCOMPARE(store.lcd(), QStringLiteral("Unknown"));
        QVERIFY(!store.conditionDone());
        QVERIFY(!store.submitted());
        QVERIFY(store.pairingCode().isEmpty());
        QCOMPARE(store.partDisplay(), QStringLiteral("Not checked"));
        QCOMPARE(store.partBattery(), QStringLiteral("Not checked"));
        QVERIFY(store.imei1().isEmpty() && store.imei2().isEmpty());
        QVERIFY(store.ran().isEmpty());
        // No id in this range has a status before anything is recorded.
        for (qint64 id = 0; id <= 90; ++id)
            QVERIFY(!store.status(id));
        QCOMPARE(fake.settings.syncCount(), 0); // creation saves nothing
    }

    // A second record for the same id replaces the first whole, timestamp included: the clock read
    // at the second call (2500) wins over 1000.
    void recordReplacesEarlierResultAndSaves() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        fake.clock.setNow(1000);
        store.record(4, TestStatus::fail, QStringLiteral("10/96"), QStringLiteral("first"));
        fake.clock.setNow(2500);
        store.record(4, TestStatus::pass, QStringLiteral("96/96"), QStringLiteral("second"),
                     TestMethod::automated);

        QCOMPARE(store.doneCount(), 1);
        const auto result = store.result(4);
        QVERIFY(result);
        QCOMPARE(*result,
                 (velk::TestResult{4, TestStatus::pass, "96/96", "second", TestMethod::automated, 2500}));
        // Each record syncs once, so two calls give two syncs, yet the document holds a single row
        // for id 4.
        QCOMPARE(fake.settings.syncCount(), 2);
        QCOMPARE(savedDocument(fake).value("results").toArray().size(), 1);
    }

    // With the method left out, record stores operatorConfirmed; an empty value stays empty rather
    // than taking a placeholder.
    void recordDefaultsToEmptyValueAndOperatorConfirmed() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        store.record(11, TestStatus::inconclusive, {}, QStringLiteral("speak louder"));
        const auto result = store.result(11);
        QVERIFY(result);
        QVERIFY(result->value.isEmpty());
        QCOMPARE(result->observation, QStringLiteral("speak louder"));
        QCOMPARE(result->method, TestMethod::operatorConfirmed);
    }

    // An id with no known test name is still kept and counted.
    void recordKeepsIdsOutsideTheCatalogue() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        store.record(99, TestStatus::pass);
        QCOMPARE(store.doneCount(), 1);
        QCOMPARE(store.status(99), TestStatus::pass);
    }

    // Duplicates collapse into a set: {4, 5, 4} adds 4 and 5, and the later {5} adds nothing, so
    // ranChanged fires once; no result is created and nothing is synced.
    void markRanNeverRecordsOrSaves() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        QSignalSpy ranSpy(&store, &velk::ResultStore::ranChanged);
        store.markRan({4, 5, 4});
        store.markRan({5});
        QCOMPARE(store.ran(), (QSet<qint64>{4, 5}));
        QCOMPARE(ranSpy.count(), 1); // the second call added nothing
        QCOMPARE(store.doneCount(), 0);
        QCOMPARE(fake.settings.syncCount(), 0);
    }

    // An absent part's mark exercises the test in memory only; taken back, it takes the exercised
    // mark with it unless the test was exercised for real; "Retest" and a new phone remove it.
    void absentMarksLiveInMemoryAndGoWithTheirTest() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        QSignalSpy absentSpy(&store, &velk::ResultStore::absentChanged);
        const QString line = QStringLiteral("not present on this device: mark N/A");
        store.markAbsent(15, line);
        // The same line for an id already marked is no change, so absentChanged fires only for the
        // first call.
        store.markAbsent(15, line);
        QCOMPARE(store.absentLine(15), std::optional(line));
        QVERIFY(store.hasRun(15));
        QCOMPARE(absentSpy.count(), 1);
        QCOMPARE(fake.settings.syncCount(), 0);
        // Absent marks are never written to the saved document.
        QVERIFY(!savedDocument(fake).contains(QStringLiteral("absent")));

        store.unmarkAbsent(15);
        QVERIFY(!store.absentLine(15));
        QVERIFY(!store.hasRun(15));
        QCOMPARE(absentSpy.count(), 2);

        store.markAbsent(15, line);
        // A ran mark from markRan is kept apart from the one the absent mark gave, so unmarkAbsent
        // leaves it.
        store.markRan({15}); // a pulse was felt after all
        store.unmarkAbsent(15);
        QVERIFY(store.hasRun(15));

        store.markAbsent(15, line);
        store.markAbsent(20, QStringLiteral("This phone reports NO torch."));
        // clear drops the absent mark and the run mark it brought, while id 20 keeps its mark
        // until resetAll.
        store.clear(15);
        QVERIFY(!store.absentLine(15));
        QVERIFY(!store.hasRun(15));
        store.resetAll();
        QVERIFY(!store.absentLine(20));
        QVERIFY(store.ran().isEmpty());
    }

    // Sync count traced: clear with no result gives 1, record gives 2, markRan adds none, and the
    // second clear gives 3.
    void clearRemovesResultAndMarkAndAlwaysSaves() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        store.markRan({7});
        store.clear(7); // no result, still saves and drops the mark
        QVERIFY(!store.hasRun(7));
        QCOMPARE(fake.settings.syncCount(), 1);

        store.record(7, TestStatus::pass);
        store.markRan({7});
        store.clear(7);
        QVERIFY(!store.status(7));
        QVERIFY(!store.hasRun(7));
        QCOMPARE(fake.settings.syncCount(), 3);
    }

    // A known id gives its catalogue name; any other id, negative ones too, gives "Test " plus the
    // number.
    void testNameFallsBackToTheId() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        QCOMPARE(store.testName(23), QStringLiteral("Battery level & charging status"));
        QCOMPARE(store.testName(29), QStringLiteral("Test 29"));
        QCOMPARE(store.testName(-3), QStringLiteral("Test -3"));
    }

    void resetAllKeepsOperatorShopAndCode() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        // fillEveryField ends with a record, so every field it set is in the saved document before
        // the reset.
        fillEveryField(store);
        store.resetAll();

        QCOMPARE(store.operatorName(), QStringLiteral("Asha"));
        QCOMPARE(store.shopId(), QStringLiteral("BLR-7"));
        QCOMPARE(store.pairingCode(), QStringLiteral("AB12CD"));
        QVERIFY(store.results().isEmpty());
        QVERIFY(store.ran().isEmpty());
        QVERIFY(store.cosmetic().isEmpty());
        QCOMPARE(store.lcd(), QStringLiteral("Unknown"));
        QVERIFY(!store.conditionDone() && !store.submitted());
        QCOMPARE(store.partDisplay(), QStringLiteral("Not checked"));
        QCOMPARE(store.partBattery(), QStringLiteral("Not checked"));
        QVERIFY(store.imei1().isEmpty() && store.imei2().isEmpty());
        QCOMPARE(savedDocument(fake).value("results").toArray().size(), 0);
        // The reset also writes an empty IMEI entry, so the IMEI does not come back on the next
        // start.
        QCOMPARE(fake.settings.text(stateKey + ".imei1"), QString());
    }

    // One signal per real change: the id rides on resultChanged, a repeated operator name sends
    // nothing, and changed counts record, the first setOperatorName, clear and resetAll, which
    // makes 4.
    void changesAreSignalledFinely() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        QSignalSpy resultSpy(&store, &velk::ResultStore::resultChanged);
        QSignalSpy operatorSpy(&store, &velk::ResultStore::operatorNameChanged);
        QSignalSpy codeSpy(&store, &velk::ResultStore::pairingCodeChanged);
        QSignalSpy resetSpy(&store, &velk::ResultStore::resultsReset);
        QSignalSpy anySpy(&store, &velk::ResultStore::changed);

        store.record(4, TestStatus::pass);
        QCOMPARE(resultSpy.count(), 1);
        QCOMPARE(resultSpy.takeFirst().at(0).toLongLong(), 4);
        store.setOperatorName(QStringLiteral("A"));
        store.setOperatorName(QStringLiteral("A")); // unchanged: no signal
        QCOMPARE(operatorSpy.count(), 1);
        QCOMPARE(codeSpy.count(), 0);
        store.clear(4);
        QCOMPARE(resultSpy.count(), 1);
        store.resetAll();
        QCOMPARE(resetSpy.count(), 1);
        QCOMPARE(operatorSpy.count(), 1); // the operator survives a reset
        QCOMPARE(anySpy.count(), 4);
    }

    // The operator is told once when saving starts to fail, and again when it works again; a
    // failure for another reason is news too. The results stay in memory meanwhile.
    void failedSavesAreToldOncePerRunOfFailures() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        QSignalSpy told(&store, &velk::ResultStore::saveFailureChanged);
        // A successful save leaves saveFailure empty and sends no signal.
        store.record(1, TestStatus::pass);
        QVERIFY(!store.saveFailure());
        QCOMPARE(told.count(), 0);

        fake.settings.setSyncFailure(QStringLiteral("No space left on device"));
        store.record(2, TestStatus::fail);
        QCOMPARE(store.saveFailure(), QStringLiteral("No space left on device"));
        QCOMPARE(told.count(), 1);
        // Later saves that fail for the same reason (clear, save, resetAll) keep the count at 1.
        store.clear(1);
        QVERIFY(!store.save());
        store.resetAll();
        QCOMPARE(told.count(), 1);

        fake.settings.setSyncFailure(QStringLiteral("File too large"));
        store.record(3, TestStatus::pass);
        QCOMPARE(store.saveFailure(), QStringLiteral("File too large"));
        QCOMPARE(told.count(), 2);
        // resetAll left no results, and the record of 3 is still held in memory although its save
        // failed.
        QCOMPARE(store.doneCount(), 1);

        fake.settings.setSyncFailure(std::nullopt);
        // The first save that works clears the failure and is told once; later successes send
        // nothing.
        QVERIFY(store.save());
        QVERIFY(!store.saveFailure());
        QCOMPARE(told.count(), 3);
        store.record(4, TestStatus::pass);
        QCOMPARE(told.count(), 3);
    }

    // Setters change memory only: no sync, and the document key does not exist yet.
    void fieldWritesSaveNothing() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        store.setOperatorName(QStringLiteral("x"));
        store.setPairingCode(QStringLiteral("ABCD"));
        store.setLcd(QStringLiteral("Original"));
        QCOMPARE(fake.settings.syncCount(), 0);
        QVERIFY(!fake.settings.contains(stateKey));
    }

    // The first store is destroyed before the second one loads from the same fake. Three things
    // are lost across the restart: the ran marks, the shop id written after the last save, and the
    // part of an observation past 120 characters.
    void restartBringsBackStateWithItsThreeLosses() {
        velk::FakePlatform fake;
        // 300 characters, well past the 120 that loading keeps.
        const QString longObservation = QString(300, QLatin1Char('o'));
        {
            velk::ResultStore store(fake.platform());
            fillEveryField(store);
            store.record(21, TestStatus::fail, QStringLiteral("v"), longObservation);
            // An IMEI the store cannot accept is still saved and loaded as typed.
            store.setImei1(QStringLiteral("12345")); // invalid, kept raw
            store.save();
            // The destructor does not save, so this write never reaches the settings.
            store.setShopId(QStringLiteral("never saved"));
        }
        velk::ResultStore store(fake.platform());
        QCOMPARE(store.operatorName(), QStringLiteral("Asha"));
        QCOMPARE(store.shopId(), QStringLiteral("BLR-7")); // the unsaved write is lost
        QCOMPARE(store.pairingCode(), QStringLiteral("AB12CD"));
        QCOMPARE(store.cosmetic(), (QList<velk::CosmeticItem>{{"Back panel", "Dent", "moderate", "n"}}));
        QCOMPARE(store.lcd(), QStringLiteral("Original"));
        QVERIFY(store.conditionDone());
        QVERIFY(store.submitted());
        QCOMPARE(store.partDisplay(), QStringLiteral("Genuine Apple Part"));
        QCOMPARE(store.partBattery(), QStringLiteral("Unknown Part (not genuine)"));
        QCOMPARE(store.imei1(), QStringLiteral("12345"));
        QCOMPARE(store.imei2(), QStringLiteral("490154203237518"));
        QVERIFY(store.ran().isEmpty());
        // Two results come back: 4 from fillEveryField and 21.
        QCOMPARE(store.doneCount(), 2);
        QCOMPARE(store.result(21)->observation, longObservation.left(120));
        QCOMPARE(store.result(4)->method, TestMethod::automated);
        // The fake clock was never moved, so the timestamp saved for 4 equals the current fake
        // time.
        QCOMPARE(store.result(4)->ts, fake.clock.nowMs());
    }

    // Each row damages the document in a different way: unparsable, a non-object root, empty,
    // every field the wrong type, or lists holding non-objects.
    void loadFallsBackOnDamagedState_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("not JSON") << QByteArray("{\"operator\": ");
        QTest::newRow("a list") << QByteArray("[1,2]");
        QTest::newRow("a text") << QByteArray("\"hello\"");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("wrong types") << QByteArray(
            R"({"operator":5,"shop_id":null,"lcd":true,"condition_done":"yes","submitted":1,)"
            R"("parts_display":[],"parts_battery":{},"cosmetic":{"panel":"x"},"results":"none"})");
        QTest::newRow("lists with non-objects")
            << QByteArray(R"({"cosmetic":[{"panel":"p"},3],"results":[{"test_id":4,"status":"PASS"},"x"]})");
    }
    // Whatever the document holds, each field it cannot supply takes its default, and the
    // separately stored pairing code is still read.
    void loadFallsBackOnDamagedState() {
        QFETCH(QByteArray, document);
        velk::FakePlatform fake;
        fake.settings.setData(stateKey, document);
        fake.settings.setText(stateKey + ".code", QStringLiteral("CODE42"));
        fake.settings.setText(stateKey + ".imei1", QStringLiteral("111"));
        velk::ResultStore store(fake.platform());
        QCOMPARE(store.pairingCode(), QStringLiteral("CODE42")); // always read first
        QVERIFY(store.operatorName().isEmpty());
        QVERIFY(store.shopId().isEmpty());
        QCOMPARE(store.lcd(), QStringLiteral("Unknown"));
        QVERIFY(!store.conditionDone() && !store.submitted());
        QCOMPARE(store.partDisplay(), QStringLiteral("Not checked"));
        QCOMPARE(store.partBattery(), QStringLiteral("Not checked"));
        QVERIFY(store.cosmetic().isEmpty());
        QCOMPARE(store.doneCount(), 0);
    }

    // The IMEI entry is valid here, yet it is not read when the main document cannot be parsed.
    void unparsableDocumentLeavesTheImeiEntriesUnread() {
        velk::FakePlatform fake;
        fake.settings.setData(stateKey, "not json");
        fake.settings.setText(stateKey + ".imei1", QStringLiteral("490154203237518"));
        velk::ResultStore store(fake.platform());
        QVERIFY(store.imei1().isEmpty());
    }

    // Rows traced: 2 (lowercase status), 3 (string id), 4.5 (fractional id) and the row with no id
    // are dropped; 8.0 counts as 8. A later row for id 1 replaces the earlier one. An unknown
    // method spelling falls back to operatorConfirmed, while "apk-automated" means automated. A
    // missing or non-numeric ts takes the load time 777.
    void loadFiltersResultRows() {
        velk::FakePlatform fake;
        fake.clock.setNow(777);
        fake.settings.setData(stateKey, QByteArray(R"({"results":[
            {"test_id":1,"status":"PASS","ts":5},
            {"test_id":2,"status":"pass","ts":5},
            {"test_id":"3","status":"PASS","ts":5},
            {"test_id":4.5,"status":"PASS","ts":5},
            {"test_id":5,"status":"FAIL","method":"APK-AUTOMATED","ts":5},
            {"test_id":6,"status":"BLOCKED","method":"apk-automated"},
            {"test_id":7,"status":"UNSUPPORTED","value":3,"observation":"seen","ts":9007199254740993},
            {"test_id":8.0,"status":"NOT_APPLICABLE","ts":5},
            {"status":"PASS"},
            {"test_id":1,"status":"FAIL","value":"later row wins","ts":6},
            {"test_id":9,"status":"INCONCLUSIVE","ts":"5"}
        ],"cosmetic":[{"panel":"Corners","category":"Chip"},{}]})"));
        velk::ResultStore store(fake.platform());

        // Keys come back in ascending id order.
        QCOMPARE(store.results().keys(), (QList<qint64>{1, 5, 6, 7, 8, 9}));
        QCOMPARE(*store.result(1), (velk::TestResult{1, TestStatus::fail, "later row wins", "",
                                                     TestMethod::operatorConfirmed, 6}));
        QCOMPARE(store.result(5)->method, TestMethod::operatorConfirmed);
        QCOMPARE(store.result(6)->method, TestMethod::automated);
        QCOMPARE(store.result(6)->ts, 777);                         // no ts: the load time
        QCOMPARE(store.result(7)->value, QString());                // a number is no text
        // A double would round this value, so the timestamp must be read as an integer.
        QCOMPARE(store.result(7)->ts, Q_INT64_C(9007199254740993)); // read exactly, not through a double
        QCOMPARE(store.result(9)->ts, 777);
        // Cosmetic items with missing fields take "minor" and empty text, and even an empty object
        // becomes an item.
        QCOMPARE(store.cosmetic(),
                 (QList<velk::CosmeticItem>{{"Corners", "Chip", "minor", ""}, {"", "", "minor", ""}}));
    }

private:
    // Gives every persisted field a non-default value, marks 4 and 58 as run and records an
    // automated pass for 4. The record's save writes all of this to the settings.
    static void fillEveryField(velk::ResultStore& store) {
        store.setOperatorName(QStringLiteral("Asha"));
        store.setShopId(QStringLiteral("BLR-7"));
        store.setPairingCode(QStringLiteral("AB12CD"));
        store.setCosmetic({{"Back panel", "Dent", "moderate", "n"}});
        store.setLcd(QStringLiteral("Original"));
        store.setConditionDone(true);
        store.setSubmitted(true);
        store.setPartDisplay(QStringLiteral("Genuine Apple Part"));
        store.setPartBattery(QStringLiteral("Unknown Part (not genuine)"));
        store.setImei1(QStringLiteral("490154203237518"));
        store.setImei2(QStringLiteral("490154203237518"));
        store.markRan({4, 58});
        store.record(4, TestStatus::pass, QStringLiteral("96/96"), {}, TestMethod::automated);
    }
};

VELK_TEST_MAIN(TestResultStore)
#include "TestResultStore.moc"
