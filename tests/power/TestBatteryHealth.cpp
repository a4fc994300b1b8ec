/*
 * Checks the whole-number reader and the battery-health save against tables of typed inputs.
 * wholeNumbers gives strings to readWholeNumber and expects a number only for ASCII digits with at
 * most one leading sign that fit in qint64. save runs saveBatteryHealth on a fresh TestEnvironment
 * for each row and inspects the three results it writes under ids 79, 24 and 67.
 * refusedCapacityRecordsNothing expects a refused capacity to return the prompt text and leave the
 * store empty.
 */
#include "power/BatteryHealth.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"

#include <QObject>
#include <limits>
#include <optional>

using velk::TestMethod;
using velk::TestStatus;

using OptionalNumber = std::optional<qint64>;
// Registering the optional type lets QTest::addColumn and QFETCH carry it; an empty optional is
// the expected outcome for text the reader refuses.
Q_DECLARE_METATYPE(OptionalNumber)

class TestBatteryHealth : public QObject {
    Q_OBJECT

private slots:
    void wholeNumbers_data();
    void wholeNumbers();
    void save_data();
    void save();
    void refusedCapacityRecordsNothing_data();
    void refusedCapacityRecordsNothing();
};

void TestBatteryHealth::wholeNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalNumber>("number");
    // Both a null QString and a lone space are refused, so blank input never comes back as zero.
    QTest::newRow("blank") << QString() << OptionalNumber();
    QTest::newRow("space") << QStringLiteral(" ") << OptionalNumber();
    QTest::newRow("text") << QStringLiteral("abc") << OptionalNumber();
    QTest::newRow("plain") << QStringLiteral("85") << OptionalNumber(85);
    QTest::newRow("plus") << QStringLiteral("+85") << OptionalNumber(85);
    QTest::newRow("negative") << QStringLiteral("-3") << OptionalNumber(-3);
    // A sign with no digit after it is refused, while a single leading + or - before digits is
    // accepted.
    QTest::newRow("sign alone") << QStringLiteral("-") << OptionalNumber();
    QTest::newRow("zero") << QStringLiteral("0") << OptionalNumber(0);
    // Surrounding spaces are not trimmed: both padded rows expect no number at all.
    QTest::newRow("leading space") << QStringLiteral(" 85") << OptionalNumber();
    QTest::newRow("trailing space") << QStringLiteral("85 ") << OptionalNumber();
    // A trailing unit or separator refuses the whole text instead of yielding its leading digits.
    QTest::newRow("percent") << QStringLiteral("85%") << OptionalNumber();
    QTest::newRow("decimal point") << QStringLiteral("85.0") << OptionalNumber();
    QTest::newRow("decimal comma") << QStringLiteral("85,5") << OptionalNumber();
    // Digits outside ASCII are refused even though they are digits.
    QTest::newRow("arabic-indic digits") << QStringLiteral("٨٥") << OptionalNumber();
    // The qint64 maximum is the largest accepted text; the next row is one more and must give no
    // number rather than wrap around.
    QTest::newRow("largest") << QStringLiteral("9223372036854775807")
                             << OptionalNumber(std::numeric_limits<qint64>::max());
    QTest::newRow("too large") << QStringLiteral("9223372036854775808") << OptionalNumber();
}

void TestBatteryHealth::wholeNumbers() {
    QFETCH(QString, text);
    QFETCH(OptionalNumber, number);
    // Comparing optionals checks emptiness as well as value, so the zero row and the refused rows
    // cannot be confused.
    QCOMPARE(velk::readWholeNumber(text), number);
}

void TestBatteryHealth::save_data() {
    QTest::addColumn<QString>("cap");
    QTest::addColumn<QString>("cycles");
    QTest::addColumn<bool>("service");
    // Each column name pairs a result id with its status (s), value (v) or observation (o).
    QTest::addColumn<TestStatus>("s79");
    QTest::addColumn<QString>("o79");
    QTest::addColumn<TestStatus>("s24");
    QTest::addColumn<QString>("v24");
    QTest::addColumn<TestStatus>("s67");
    QTest::addColumn<QString>("v67");
    QTest::addColumn<QString>("o67");

    // These are the exact texts the save is expected to write into the observation and value
    // fields.
    const QString good = QStringLiteral("at or above 80% of design");
    const QString worn = QStringLiteral("below 80%: battery worn");
    const QString none = QStringLiteral("no service message");
    const QString shown = QStringLiteral("service message shown");
    const QString missing = QStringLiteral("cycle count not entered: the PC can read it over USB");

    // Boundary rows: 80% and 1000 cycles both pass while 79% and 1001 cycles both fail, so 80 and
    // 1000 are the last passing values.
    QTest::newRow("80, 1000 cycles") << "80"
                                     << "1000" << false << TestStatus::pass << good << TestStatus::pass
                                     << none << TestStatus::pass << "1000 cycles" << QString();
    QTest::newRow("79, 1001 cycles") << "79"
                                     << "1001" << false << TestStatus::fail << worn << TestStatus::fail
                                     << none << TestStatus::fail << "1001 cycles"
                                     << "above 1000 cycles";
    // The service flag changes only result 24, and 0 cycles is a valid count that passes.
    QTest::newRow("95 with service message, 0 cycles")
        << "95"
        << "0" << true << TestStatus::pass << good << TestStatus::fail << shown << TestStatus::pass
        << "0 cycles" << QString();
    // Any cycle text the reader refuses, and a negative count, leaves result 67 inconclusive with
    // an empty value and the missing-count note, while 79 and 24 are still saved.
    QTest::newRow("100, blank cycles") << "100"
                                       << "" << false << TestStatus::pass << good << TestStatus::pass << none
                                       << TestStatus::inconclusive << QString() << missing;
    QTest::newRow("+85, letters") << "+85"
                                  << "many" << false << TestStatus::pass << good << TestStatus::pass << none
                                  << TestStatus::inconclusive << QString() << missing;
    QTest::newRow("1, negative cycles") << "1"
                                        << "-5" << false << TestStatus::fail << worn << TestStatus::fail
                                        << none << TestStatus::inconclusive << QString() << missing;
    QTest::newRow("90, decimal comma cycles")
        << "90"
        << "12,5" << false << TestStatus::pass << good << TestStatus::pass << none << TestStatus::inconclusive
        << QString() << missing;
    // 99999999999 fits in qint64, so it is read as a real count and fails as above 1000 instead of
    // being treated as missing.
    QTest::newRow("90, huge cycles") << "90"
                                     << "99999999999" << false << TestStatus::pass << good << TestStatus::pass
                                     << none << TestStatus::fail << "99999999999 cycles"
                                     << "above 1000 cycles";
}

void TestBatteryHealth::save() {
    QFETCH(QString, cap);
    QFETCH(QString, cycles);
    QFETCH(bool, service);
    QFETCH(TestStatus, s79);
    QFETCH(QString, o79);
    QFETCH(TestStatus, s24);
    QFETCH(QString, v24);
    QFETCH(TestStatus, s67);
    QFETCH(QString, v67);
    QFETCH(QString, o67);

    velk::TestEnvironment t;
    // Every row has an accepted capacity, so each save reports Saved. and writes exactly three
    // results.
    QCOMPARE(velk::saveBatteryHealth(t.store, cap, cycles, service), QStringLiteral("Saved."));
    const auto& results = t.store.results();
    QCOMPARE(results.size(), 3);
    QCOMPARE(results.value(79).status, s79);
    // The expected value is rebuilt from the text: for +85, toLongLong gives 85, so the stored
    // value is 85% and the sign is not echoed.
    QCOMPARE(results.value(79).value, QString::number(cap.toLongLong()) + u'%');
    QCOMPARE(results.value(79).observation, o79);
    QCOMPARE(results.value(24).status, s24);
    QCOMPARE(results.value(24).value, v24);
    QCOMPARE(results.value(24).observation, QStringLiteral("from Settings > Battery Health"));
    QCOMPARE(results.value(67).status, s67);
    QCOMPARE(results.value(67).value, v67);
    QCOMPARE(results.value(67).observation, o67);
    for (qint64 id : {79, 24, 67})
        QCOMPARE(results.value(id).method, TestMethod::operatorConfirmed);
}

void TestBatteryHealth::refusedCapacityRecordsNothing_data() {
    QTest::addColumn<QString>("cap");
    // Each text is either outside 1 to 100 or not a plain whole number; the empty one is tagged
    // blank.
    for (const char* text : {"", "0", "101", " 85", "85%", "85,5", "-80", "eighty"})
        QTest::newRow(text[0] ? text : "blank") << QString::fromUtf8(text);
}

void TestBatteryHealth::refusedCapacityRecordsNothing() {
    QFETCH(QString, cap);
    velk::TestEnvironment t;
    // The cycle count and service flag are valid here, so the refusal comes from the capacity
    // alone, and not even the other two results are stored.
    QCOMPARE(velk::saveBatteryHealth(t.store, cap, QStringLiteral("300"), true),
             QStringLiteral("Type the Maximum Capacity as a number from 1 to 100."));
    QVERIFY(t.store.results().isEmpty());
}

VELK_TEST_MAIN(TestBatteryHealth)
#include "TestBatteryHealth.moc"
