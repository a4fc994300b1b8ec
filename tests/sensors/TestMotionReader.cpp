/*
 * Tests MotionReader by driving a FakeMotion by hand with samples, failures and sensor presences,
 * then checking the reader's optional readings, moved flags, display texts and changed signal.
 * Each test wraps a FakeMotion in a MotionReader and calls start before it sends anything. The
 * cases pin down three movement rules. The accelerometer moves on a spread of its magnitude above
 * 0.25. The gyroscope moves on one sample beyond 1.0 rad/s. The magnetometer moves on a spread of
 * x + y above 15. The last test runs the real LinuxMotion over a temporary device tree under a
 * FakeClock to check that it polls every 100 ms.
 */
#include "platform/linux/sensors/LinuxMotion.h"
#include "sensors/MotionReader.h"
#include "support/FakeClock.h"
#include "support/FakeMotion.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <limits>
#include <memory>

using velk::FakeMotion;
using velk::MotionReader;
using velk::MotionSource;
using velk::MotionVector;
using velk::SensorPresence;

namespace {

// The three motion sources, so a test can check each of them is stopped; the barometer is checked
// apart through altitudePresence and altitudeRunning.
constexpr MotionSource allSources[] = {MotionSource::accelerometer, MotionSource::gyroscope,
                                       MotionSource::magnetometer};

} // namespace

// Registering both types lets QTest data columns and QFETCH carry MotionSource and MotionVector
// values.
Q_DECLARE_METATYPE(velk::MotionSource)
Q_DECLARE_METATYPE(velk::MotionVector)

class TestMotionReader : public QObject {
    Q_OBJECT

private slots:
    void startsOnlyTheSourcesThePhoneHas();
    void nothingBeforeTheFirstSample();
    void accelerometerMovesOnTheSpreadOfItsMagnitude_data();
    void accelerometerMovesOnTheSpreadOfItsMagnitude();
    void gyroscopeMovesOnOneFastSample();
    void magnetometerMovesOnTheSpreadOfXPlusY();
    void displayTexts();
    void failedSamplesKeepMotionButClearPressure();
    void valuesNoSensorGivesAreNoReading_data();
    void valuesNoSensorGivesAreNoReading();
    void flagsLastAcrossStopAndStart();
    void goneReaderStopsItsSources();
    void readsTheMachinesSensorsEveryTenthOfASecond();
};

void TestMotionReader::startsOnlyTheSourcesThePhoneHas() {
    FakeMotion motion;
    // A sensor not looked for yet is started: the platform looks for it then.
    motion.presences = {SensorPresence::present, SensorPresence::absent, SensorPresence::unknown};
    // With the barometer absent, start must leave the altitude sensor stopped, as the check on
    // altitudeRunning below shows.
    motion.altitudePresence = SensorPresence::absent;
    MotionReader reader(motion);
    QVERIFY(!motion.isRunning(MotionSource::accelerometer)); // made, not started

    reader.start();
    QVERIFY(motion.isRunning(MotionSource::accelerometer));
    QVERIFY(!motion.isRunning(MotionSource::gyroscope));
    QVERIFY(motion.isRunning(MotionSource::magnetometer));
    QVERIFY(!motion.altitudeRunning);
    // intervals is indexed by int(source); only the two sources that started are checked for the
    // 100 ms poll.
    QCOMPARE(motion.intervals[int(MotionSource::accelerometer)], std::chrono::milliseconds(100));
    QCOMPARE(motion.intervals[int(MotionSource::magnetometer)], std::chrono::milliseconds(100));

    reader.stop();
    for (MotionSource source : allSources)
        QVERIFY(!motion.isRunning(source));
}

// Before any sample, each optional reading is empty, each moved flag is false and each text is the
// placeholder "-".
void TestMotionReader::nothingBeforeTheFirstSample() {
    FakeMotion motion;
    MotionReader reader(motion);
    reader.start();
    QVERIFY(!reader.accel() && !reader.gyro() && !reader.mag() && !reader.pressure());
    QVERIFY(!reader.accelMoved() && !reader.gyroMoved() && !reader.magMoved());
    QCOMPARE(reader.accelText(), "-");
    QCOMPARE(reader.gyroText(), "-");
    QCOMPARE(reader.magText(), "-");
    QCOMPARE(reader.pressureText(), "-");
}

// Rows trace the rule that the accelerometer moved once max minus min magnitude is above 0.25. For
// example, 1.00..1.26 gives 0.26 and is moved, 1.00 and 1.25 give exactly 0.25 and are not, and
// 1.00 down to 0.70 gives 0.30 and is moved.
void TestMotionReader::accelerometerMovesOnTheSpreadOfItsMagnitude_data() {
    QTest::addColumn<QList<double>>("magnitudes");
    QTest::addColumn<bool>("moved");
    QTest::newRow("spread 0.20") << QList<double>{1.00, 1.10, 1.20} << false;
    QTest::newRow("spread 0.26") << QList<double>{1.00, 1.10, 1.20, 1.26} << true;
    QTest::newRow("spread exactly 0.25") << QList<double>{1.00, 1.25} << false;
    QTest::newRow("spread reached downward") << QList<double>{1.00, 0.90, 0.70} << true;
    QTest::newRow("steady") << QList<double>{1.00, 1.00, 1.00} << false;
}

void TestMotionReader::accelerometerMovesOnTheSpreadOfItsMagnitude() {
    QFETCH(QList<double>, magnitudes);
    QFETCH(bool, moved);
    FakeMotion motion;
    MotionReader reader(motion);
    reader.start();
    // Each sample along another axis: the magnitude counts, not the direction.
    for (qsizetype i = 0; i < magnitudes.size(); ++i) {
        const double m = magnitudes[i];
        // The axis cycles with i % 3, and one entry is negative, so only the magnitude m is the
        // same from sample to sample.
        const MotionVector along[] = {{0, 0, m}, {-m, 0, 0}, {0, m, 0}};
        motion.send(MotionSource::accelerometer, along[i % 3]);
    }
    QCOMPARE(reader.accelMoved(), moved);
}

void TestMotionReader::gyroscopeMovesOnOneFastSample() {
    FakeMotion motion;
    MotionReader reader(motion);
    reader.start();
    for (const MotionVector& v : {MotionVector{1, 0, 0}, MotionVector{0, -1, 0}, MotionVector{0, 0, 1}})
        motion.send(MotionSource::gyroscope, v);
    QVERIFY(!reader.gyroMoved()); // exactly 1.0 rad/s never counts

    // The negative sign shows that the size of the rotation counts, whatever its direction.
    motion.send(MotionSource::gyroscope, MotionVector{0, 0, -1.01});
    QVERIFY(reader.gyroMoved());
    motion.send(MotionSource::gyroscope, MotionVector{0, 0, 0});
    QVERIFY(reader.gyroMoved()); // only ever goes to true
}

// Here x + y runs 30, 15, 15, then 12, so the spread is 15 and then 18. A spread of 15 is not
// enough, while 18 is.
void TestMotionReader::magnetometerMovesOnTheSpreadOfXPlusY() {
    FakeMotion motion;
    MotionReader reader(motion);
    reader.start();
    motion.send(MotionSource::magnetometer, MotionVector{20, 10, -40}); // x + y = 30
    motion.send(MotionSource::magnetometer, MotionVector{5, 10, 40});   // 15: spread 15
    motion.send(MotionSource::magnetometer, MotionVector{15, 0, 900});  // z never matters
    QVERIFY(!reader.magMoved());
    motion.send(MotionSource::magnetometer, MotionVector{2, 10, 0}); // 12: spread 18
    QVERIFY(reader.magMoved());
}

void TestMotionReader::displayTexts() {
    FakeMotion motion;
    MotionReader reader(motion);
    // The spy is attached before start, and the test expects exactly one changed per sample or
    // pressure sent, four in all.
    QSignalSpy changes(&reader, &MotionReader::changed);
    reader.start();
    motion.send(MotionSource::accelerometer, MotionVector{0.004, -0.5, 1.0});
    motion.send(MotionSource::gyroscope, MotionVector{1.234, 0, -2.5});
    motion.send(MotionSource::magnetometer, MotionVector{3, 4, 12});
    motion.sendPressure(101.325);
    QCOMPARE(changes.size(), 4);

    // Accelerometer and gyroscope show two decimals, so 0.004 becomes 0.00. The magnetometer shows
    // whole numbers and |B| = sqrt(9 + 16 + 144) = 13. Pressure shows one decimal, so 101.325
    // becomes 101.3.
    QCOMPARE(reader.accelText(), "x=0.00 y=-0.50 z=1.00 g");
    QCOMPARE(reader.gyroText(), "x=1.23 y=0.00 z=-2.50 rad/s");
    QCOMPARE(reader.magText(), "x=3 y=4 z=12 uT (|B|=13)");
    QCOMPARE(reader.pressureText(), "101.3 kPa");
}

// The accelerometer goes from 1 to 2, a spread of 1.0, so it has moved before the failures.
void TestMotionReader::failedSamplesKeepMotionButClearPressure() {
    FakeMotion motion;
    MotionReader reader(motion);
    reader.start();
    motion.send(MotionSource::accelerometer, MotionVector{0, 0, 1});
    motion.send(MotionSource::accelerometer, MotionVector{0, 0, 2});
    motion.sendPressure(99.5);

    for (MotionSource source : allSources)
        motion.fail(source);
    // After its failure the accelerometer keeps its last sample and its moved flag; the gyroscope,
    // never sampled, stays empty.
    QCOMPARE(reader.accelText(), "x=0.00 y=0.00 z=2.00 g");
    QVERIFY(reader.accelMoved());
    QVERIFY(!reader.gyro());

    motion.failPressure();
    QVERIFY(!reader.pressure());
    QCOMPARE(reader.pressureText(), "-");

    // A phone without a barometer never gets a pressure.
    FakeMotion noBarometer;
    // The same reader setup, but with no barometer: a pressure sent anyway is not shown.
    noBarometer.altitudePresence = SensorPresence::absent;
    MotionReader other(noBarometer);
    other.start();
    noBarometer.sendPressure(100);
    QCOMPARE(other.pressureText(), "-");
}

// Each row is a value the reader must not take: an infinity, a NaN, or a size far beyond what the
// sensor kind gives.
void TestMotionReader::valuesNoSensorGivesAreNoReading_data() {
    QTest::addColumn<MotionSource>("source");
    QTest::addColumn<MotionVector>("sample");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinite acceleration") << MotionSource::accelerometer << MotionVector{0, 0, inf};
    QTest::newRow("acceleration not a number") << MotionSource::accelerometer << MotionVector{nan, 0, 1};
    QTest::newRow("acceleration of a million g") << MotionSource::accelerometer << MotionVector{0, 1e6, 0};
    QTest::newRow("rotation of 1e300 rad/s") << MotionSource::gyroscope << MotionVector{1e300, 0, 0};
    QTest::newRow("field of minus infinity") << MotionSource::magnetometer << MotionVector{-inf, 0, 0};
    QTest::newRow("field of a tesla") << MotionSource::magnetometer << MotionVector{0, 1e6, 0};
}

void TestMotionReader::valuesNoSensorGivesAreNoReading() {
    QFETCH(MotionSource, source);
    QFETCH(MotionVector, sample);
    FakeMotion motion;
    MotionReader reader(motion);
    reader.start();
    // A valid sample goes first, so the test can check that the bad one leaves it as the reading.
    // Were the bad one taken, the spread between the two would also set a moved flag.
    motion.send(source, MotionVector{0.1, 0.2, 0.3});
    motion.send(source, sample);
    // The reading stays the last real one, and nothing counts as movement.
    QCOMPARE(reader.accelMoved() || reader.gyroMoved() || reader.magMoved(), false);
    // Picks the reading of the source under test.
    const std::optional<MotionVector> held = source == MotionSource::accelerometer ? reader.accel()
                                             : source == MotionSource::gyroscope   ? reader.gyro()
                                                                                   : reader.mag();
    QVERIFY(held && held->x == 0.1 && held->y == 0.2 && held->z == 0.3);

    // A pressure out of range is no pressure.
    for (double kilopascals : {std::numeric_limits<double>::infinity(), -5.0, 0.0, 1e9}) {
        // Each round first restores a valid pressure, so an empty pressure after the bad value
        // comes from that value and not from the round before. QVERIFY2 names the value that was
        // rejected.
        motion.sendPressure(101.3);
        QVERIFY(reader.pressure());
        motion.sendPressure(kilopascals);
        QVERIFY2(!reader.pressure(), qPrintable(QString::number(kilopascals)));
        QCOMPARE(reader.pressureText(), "-");
    }
}

// Stop and start keep the extremes. The accelerometer goes 1.0 then 1.3, a spread of 0.3 over
// 0.25. The magnetometer's x + y goes 20 then 0, a spread of 20 over 15.
void TestMotionReader::flagsLastAcrossStopAndStart() {
    FakeMotion motion;
    MotionReader reader(motion);
    reader.start();
    motion.send(MotionSource::accelerometer, MotionVector{0, 0, 1.0});
    motion.send(MotionSource::magnetometer, MotionVector{10, 10, 0});
    reader.stop();
    reader.start();
    // The extremes from before the stop still count.
    motion.send(MotionSource::accelerometer, MotionVector{0, 0, 1.3});
    motion.send(MotionSource::magnetometer, MotionVector{0, 0, 0});
    QVERIFY(reader.accelMoved());
    QVERIFY(reader.magMoved());
}

// Destroying the reader, with no call to stop, must stop every source it started, the barometer
// included.
void TestMotionReader::goneReaderStopsItsSources() {
    FakeMotion motion;
    auto reader = std::make_unique<MotionReader>(motion);
    reader->start();
    // FakeMotion's defaults leave a barometer running after start, so the check after reset is
    // meaningful.
    QVERIFY(motion.altitudeRunning);
    reader.reset();
    for (MotionSource source : allSources)
        QVERIFY(!motion.isRunning(source));
    QVERIFY(!motion.altitudeRunning);
}

// LinuxMotion reads files under the given root. The test builds one device that has only
// accelerometer files, so the gyroscope, magnetometer and pressure stay empty.
void TestMotionReader::readsTheMachinesSensorsEveryTenthOfASecond() {
    QTemporaryDir root;
    const QString device = root.path() + "/sys/bus/iio/devices/iio:device0/";
    QVERIFY(QDir().mkpath(device));
    const auto write = [&](const QString& name, const QByteArray& value) {
        QFile file(device + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(value + '\n');
    };
    write("in_accel_x_raw", "0");
    write("in_accel_y_raw", "0");
    write("in_accel_z_raw", "1000");
    write("in_accel_scale", "0.00980665"); // 1000 steps = 1 g
    velk::FakeClock clock;
    // With auto-advance off, time moves only on advance, so each poll happens at the moment the
    // test chooses.
    clock.setAutoAdvance(false);
    velk::LinuxMotion motion(clock, root.path());
    // settled waits until LinuxMotion's pendingWork is zero, so any read a clock tick started has
    // finished before the checks.
    const auto settled = [&] { return velk::test::waitUntil([&] { return motion.pendingWork() == 0; }); };
    MotionReader reader(motion);
    reader.start();
    QVERIFY(settled());
    // Right after start there is no sample yet; the first read comes once 100 ms have passed.
    QCOMPARE(reader.accelText(), "-");
    QCOMPARE(motion.presence(MotionSource::gyroscope), SensorPresence::absent); // the machine has none

    clock.advance(100);
    QVERIFY(settled());
    // Raw 1000 times the scale gives 1 g, shown as 1.00.
    QCOMPARE(reader.accelText(), "x=0.00 y=0.00 z=1.00 g");
    QVERIFY(!reader.gyro() && !reader.mag() && !reader.pressure());

    write("in_accel_z_raw", "1300");
    // At 99 ms after the last read no poll has run, so the new 1300 is unseen; the next
    // millisecond reaches the 100 ms tick. Then 1.00 to 1.30 is a spread of 0.30, so the
    // accelerometer has moved.
    clock.advance(99);
    QVERIFY(settled());
    QVERIFY(!reader.accelMoved());
    clock.advance(1);
    QVERIFY(settled());
    QCOMPARE(reader.accelText(), "x=0.00 y=0.00 z=1.30 g");
    QVERIFY(reader.accelMoved());

    // After stop, advancing the clock leaves nothing waiting on it, so the polling timer is gone.
    reader.stop();
    clock.advance(100);
    QVERIFY(settled());
    QCOMPARE(clock.waitingCount(), 0);
}

VELK_TEST_MAIN(TestMotionReader)
#include "TestMotionReader.moc"
