/*
 * Tests LinuxMotion, which looks for IIO sensors under a root directory and polls them against a
 * clock, and readIioChannel, which turns an IIO channel's raw, scale, offset or processed files
 * into one number. Each test writes a sysfs-like tree into a temporary directory and builds
 * LinuxMotion on a FakeClock. Tests start sources, wait with settled() until the look-ups and
 * reads done on workers have come back, then move the clock with advance() and count the sampled,
 * sampleFailed, pressureSampled and pressureFailed emissions recorded by QSignalSpy. stopAll()
 * must end each test that starts polls, so that no scheduled sleep is still waiting when the clock
 * and motion are destroyed.
 */
#include "platform/linux/sensors/LinuxMotion.h"
#include "support/FakeClock.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using velk::FakeClock;
using velk::LinuxMotion;
using velk::MotionSource;
using velk::MotionVector;
using velk::SensorPresence;

// Lets QTest columns and QFETCH carry std::optional<double>, where an empty optional in the
// expected column means readIioChannel must return no value.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Attribute files of IIO devices: {"iio:device0/in_accel_x_raw", "12"}, ...
using Files = QList<QPair<QString, QString>>;

// Relative path that writeFiles and the tests put after the temporary root and a slash, so the
// fake tree sits where the kernel's IIO devices would sit under the real root.
const QString devices = QStringLiteral("sys/bus/iio/devices/");

// Creates any missing parent directories, then writes each file. A QVERIFY failing here returns
// only from this helper and not from the calling test, so the caller goes on with an incomplete
// tree.
void writeFiles(const QString& root, const Files& files) {
    for (const auto& [path, content] : files) {
        const QString full = root + QLatin1Char('/') + devices + path;
        QVERIFY(QDir().mkpath(QFileInfo(full).absolutePath()));
        QFile file(full);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each value gets a trailing newline, as sysfs attributes have, so the readers must accept
        // it.
        file.write(content.toUtf8() + '\n');
    }
}

// Builds the four files of a three-axis channel with one scale shared by all axes. For example,
// ("iio:device0", "in_accel", "0", "-500", "1000", "0.00980665") gives in_accel_x_raw,
// in_accel_y_raw, in_accel_z_raw and in_accel_scale under iio:device0.
Files axes(const QString& device, const QString& type, const QString& x, const QString& y, const QString& z,
           const QString& scale) {
    const QString prefix = device + QLatin1Char('/') + type;
    return {
        {prefix + "_x_raw", x}, {prefix + "_y_raw", y}, {prefix + "_z_raw", z}, {prefix + "_scale", scale}};
}

// An accelerometer and gyroscope on one chip, a magnetometer and a barometer on others.
Files phoneSensors() {
    // Acceleration in m/s²: y is -500 × 0.00980665 = -4.903325 and z is 1000 × 0.00980665 =
    // 9.80665, which the test expects as -0.5 and 1 in g.
    Files files = axes("iio:device0", "in_accel", "0", "-500", "1000", "0.00980665");
    // Angular velocity: 100 × 0.001 = 0.1 and -2000 × 0.001 = -2, expected unchanged.
    files += axes("iio:device0", "in_anglvel", "100", "0", "-2000", "0.001");
    // Field in gauss: 50 × 0.01 = 0.5, -20 × 0.01 = -0.2 and 300 × 0.01 = 3, expected as 50, -20
    // and 300 µT.
    files += axes("iio:device1", "in_magn", "50", "-20", "300", "0.01");
    // An axis-less channel: 1013 × 0.1 = 101.3, the value pressureSampled must carry.
    files += {{"iio:device2/in_pressure_raw", "1013"}, {"iio:device2/in_pressure_scale", "0.1"}};
    return files;
}

// The three vector sources that startAll, stopAll and the presence loops go through. Pressure is
// not one of them: it has its own start, stop and presence calls.
constexpr MotionSource allSources[] = {MotionSource::accelerometer, MotionSource::gyroscope,
                                       MotionSource::magnetometer};

// The look-ups and reads on workers have handed their results back.
bool settled(const LinuxMotion& motion) {
    // Gives true once pendingWork() reaches zero. Callers wrap it in QVERIFY so that work that
    // never comes back fails the test.
    return velk::test::waitUntil([&] { return motion.pendingWork() == 0; });
}

// Moves the clock on `ms` a poll interval at a time, each poll's read handed back before the next.
void advance(FakeClock& clock, const LinuxMotion& motion, qint64 ms, qint64 step = 100) {
    // Steps of `step` ms, with the last step cut to what is left. For example, ms = 250 moves 100,
    // 100, then 50, and ms = 99 moves a single 99.
    for (qint64 done = 0; done < ms; done += step) {
        clock.advance(std::min(step, ms - done));
        QVERIFY(settled(motion));
    }
}

// Each vector source polls every 100 ms. Relative altitude takes no interval and is paced by
// LinuxMotion::pressureInterval.
void startAll(LinuxMotion& motion) {
    for (MotionSource source : allSources)
        motion.start(source, std::chrono::milliseconds(100));
    motion.startRelativeAltitude();
}

// Stops every source and lets the polls already scheduled run out, so no sleep outlives the test.
void stopAll(LinuxMotion& motion, FakeClock& clock) {
    for (MotionSource source : allSources)
        motion.stop(source);
    motion.stopRelativeAltitude();
    // Advancing by pressureInterval lets the pressure poll's pending sleep reach its end. The 100
    // ms sleeps of the vector sources end within it too.
    clock.advance(LinuxMotion::pressureInterval.count());
    // Zero waiters shows that no poll scheduled another sleep once its source was stopped.
    QCOMPARE(clock.waitingCount(), 0);
    QVERIFY(settled(motion));
}

// Absolute tolerance for floating-point products such as -512 × 0.019, which need not come out
// exactly equal to the literal.
bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

} // namespace

// Each slot writes its own temporary tree, so no slot depends on another's files.
class TestLinuxMotion : public QObject {
    Q_OBJECT

private slots:
    void channelValueFromRawScaleAndOffset_data();
    void channelValueFromRawScaleAndOffset();
    void readsEachSensorInTheAppsUnits();
    void samplesAtTheIntervalOnThePlatformClock();
    void machineWithoutSensorsStartsNothing();
    void deviceThatVanishesReportsFailedSamples();
    void stalledReadHoldsUpNeitherScreenNorOtherSensors();
};

// Each row names the files under iio:device0, the channel type, the axis (empty for an axis-less
// channel) and the expected value, or none.
void TestLinuxMotion::channelValueFromRawScaleAndOffset_data() {
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("axis");
    QTest::addColumn<std::optional<double>>("expected");

    const QString d = QStringLiteral("iio:device0/");
    // -512 × 0.019 = -9.728, from the scale shared by all in_accel axes.
    QTest::newRow("shared scale") << Files{{d + "in_accel_x_raw", "-512"}, {d + "in_accel_scale", "0.019"}}
                                  << "in_accel"
                                  << "x" << std::optional<double>(-512 * 0.019);
    // The axis's own scale wins: 10 × 0.5 = 5, not 10 × 9 = 90.
    QTest::newRow("own scale before shared")
        << Files{{d + "in_accel_x_raw", "10"}, {d + "in_accel_x_scale", "0.5"}, {d + "in_accel_scale", "9"}}
        << "in_accel"
        << "x" << std::optional<double>(5);
    // The offset is added to the raw value before scaling: (100 + -20) × 0.25 = 20. Scaling first
    // would give 100 × 0.25 - 20 = 5.
    QTest::newRow("shared offset added before scaling")
        << Files{{d + "in_magn_y_raw", "100"}, {d + "in_magn_scale", "0.25"}, {d + "in_magn_offset", "-20"}}
        << "in_magn"
        << "y" << std::optional<double>(20);
    // An axis's own offset combines with the shared scale: (4 + 6) × 2 = 20.
    QTest::newRow("own offset") << Files{{d + "in_magn_z_raw", "4"},
                                         {d + "in_magn_z_offset", "6"},
                                         {d + "in_magn_scale", "2"}}
                                << "in_magn"
                                << "z" << std::optional<double>(20);
    // With neither file present, the scale counts as 1 and the offset as 0, so the raw 7 comes
    // through unchanged.
    QTest::newRow("no scale, no offset") << Files{{d + "in_anglvel_z_raw", "7"}} << "in_anglvel"
                                         << "z" << std::optional<double>(7);
    // With an empty axis the files are named type + "_raw" and type + "_scale": 100500 × 0.001 =
    // 100.5.
    QTest::newRow("channel without axes")
        << Files{{d + "in_pressure_raw", "100500"}, {d + "in_pressure_scale", "0.001"}} << "in_pressure"
        << "" << std::optional<double>(100.5);
    // A "_input" file holds an already processed value and is taken without any scale.
    QTest::newRow("processed value") << Files{{d + "in_pressure_input", "99.25"}} << "in_pressure"
                                     << "" << std::optional<double>(99.25);
    // A raw file that is present but not a number gives no value. The test expects nothing back
    // even though the "_input" file holds 3.
    QTest::newRow("raw not a number")
        << Files{{d + "in_accel_x_raw", "busy"}, {d + "in_accel_x_input", "3"}} << "in_accel"
        << "x" << std::optional<double>();
    // Only the y axis exists, so asking for x gives no value.
    QTest::newRow("missing channel") << Files{{d + "in_accel_y_raw", "1"}} << "in_accel"
                                     << "x" << std::optional<double>();
    // A scale or offset that is there but no number is no scale of 1 or offset of 0.
    QTest::newRow("scale not a number")
        << Files{{d + "in_accel_x_raw", "10"}, {d + "in_accel_scale", "fast"}} << "in_accel"
        << "x" << std::optional<double>();
    // A bad own scale gives no value rather than falling back to the shared scale of 2.
    QTest::newRow("own scale infinite before a good shared one")
        << Files{{d + "in_accel_x_raw", "10"}, {d + "in_accel_x_scale", "inf"}, {d + "in_accel_scale", "2"}}
        << "in_accel"
        << "x" << std::optional<double>();
    // A "nan" offset gives no value, just as the "fast" scale above does.
    QTest::newRow("offset not a number")
        << Files{{d + "in_magn_y_raw", "100"}, {d + "in_magn_offset", "nan"}} << "in_magn"
        << "y" << std::optional<double>();
    // 1e308 × 10 overflows a double to infinity, and a result that is not finite is refused.
    QTest::newRow("value beyond the range of a double")
        << Files{{d + "in_accel_x_raw", "1e308"}, {d + "in_accel_scale", "10"}} << "in_accel"
        << "x" << std::optional<double>();
    // A processed value must be finite too.
    QTest::newRow("processed value infinite") << Files{{d + "in_pressure_input", "inf"}} << "in_pressure"
                                              << "" << std::optional<double>();
}

// Runs one row against a freshly written tree, reading the channel from the iio:device0 directory.
void TestLinuxMotion::channelValueFromRawScaleAndOffset() {
    QFETCH(Files, files);
    QFETCH(QString, type);
    QFETCH(QString, axis);
    QFETCH(std::optional<double>, expected);
    QTemporaryDir root;
    writeFiles(root.path(), files);

    const std::optional<double> value =
        velk::readIioChannel(root.path() + QLatin1Char('/') + devices + "iio:device0", type, axis);
    // When presence differs, QCOMPARE returns from the slot here, so *value below is only read
    // when both sides hold a value.
    QCOMPARE(value.has_value(), expected.has_value());
    if (expected)
        QVERIFY2(near(*value, *expected), qPrintable(QString::number(*value)));
}

void TestLinuxMotion::readsEachSensorInTheAppsUnits() {
    QTemporaryDir root;
    writeFiles(root.path(), phoneSensors());
    FakeClock clock;
    clock.setAutoAdvance(false);
    // The IIO tree is looked for under the root given here, not under the real filesystem root.
    LinuxMotion motion(clock, root.path());
    // Each recorded emission is a list of its arguments: [0] is the MotionSource and [1] the
    // MotionVector.
    QSignalSpy samples(&motion, &LinuxMotion::sampled);
    QSignalSpy pressures(&motion, &LinuxMotion::pressureSampled);

    // Nothing is known before the sensors are looked for, at the start.
    QCOMPARE(motion.presence(MotionSource::accelerometer), SensorPresence::unknown);
    QCOMPARE(motion.relativeAltitudePresence(), SensorPresence::unknown);
    // Starting begins the look-ups on workers. presence() turns from unknown to present only after
    // settled() has let their results come back.
    startAll(motion);
    QVERIFY(settled(motion));
    for (MotionSource source : allSources)
        QCOMPARE(motion.presence(source), SensorPresence::present);
    QCOMPARE(motion.relativeAltitudePresence(), SensorPresence::present);
    // One pressure interval gives the 100 ms sources several samples each, but gives pressure
    // exactly one, as checked below.
    advance(clock, motion, LinuxMotion::pressureInterval.count());

    // Keeps only the latest vector of each source, since each source has sampled several times by
    // now.
    std::map<MotionSource, MotionVector> last;
    for (const QList<QVariant>& sample : samples)
        last[sample[0].value<MotionSource>()] = sample[1].value<MotionVector>();
    // m/s² in g, rad/s as they are, gauss in µT.
    const MotionVector accel = last[MotionSource::accelerometer];
    // For y, -500 × 0.00980665 = -4.903325 m/s², divided by 9.80665 gives -0.5 g.
    QVERIFY(near(accel.x, 0) && near(accel.y, -0.5) && near(accel.z, 1));
    const MotionVector gyro = last[MotionSource::gyroscope];
    QVERIFY(near(gyro.x, 0.1) && near(gyro.y, 0) && near(gyro.z, -2));
    const MotionVector mag = last[MotionSource::magnetometer];
    // For x, 50 × 0.01 = 0.5 gauss, which is 50 µT.
    QVERIFY(near(mag.x, 50) && near(mag.y, -20) && near(mag.z, 300));
    QCOMPARE(pressures.size(), 1);
    QVERIFY(near(pressures[0][0].toDouble(), 101.3)); // kPa as the kernel gives it
    // Ends the test with stopAll so that no poll's sleep is still waiting when the clock is
    // destroyed.
    stopAll(motion, clock);
}

void TestLinuxMotion::samplesAtTheIntervalOnThePlatformClock() {
    QTemporaryDir root;
    writeFiles(root.path(), phoneSensors());
    FakeClock clock;
    clock.setAutoAdvance(false);
    LinuxMotion motion(clock, root.path());
    QSignalSpy samples(&motion, &LinuxMotion::sampled);

    motion.start(MotionSource::accelerometer, std::chrono::milliseconds(100));
    // Ten samples per 1000 ms below show that a repeated start with the same interval adds no
    // second poll.
    motion.start(MotionSource::accelerometer, std::chrono::milliseconds(100)); // no second poll
    QVERIFY(settled(motion));
    // After 99 ms nothing has been read yet, because the first poll falls due at 100 ms.
    advance(clock, motion, 99);
    QCOMPARE(samples.size(), 0);
    // The 100th millisecond, at which the first poll fires.
    clock.advance(1);
    // The read runs on a worker: its values come through the event loop, not during the poll.
    QCOMPARE(samples.size(), 0);
    QVERIFY(settled(motion));
    QCOMPARE(samples.size(), 1);
    advance(clock, motion, 900);
    // 900 ms more gives 9 more polls, 10 in all.
    QCOMPARE(samples.size(), 10);

    // Each sample reads the device anew.
    writeFiles(root.path(), {{"iio:device0/in_accel_z_raw", "2000"}});
    // One more poll, bringing the count to 11.
    advance(clock, motion, 100);
    QVERIFY(near(samples.last()[1].value<MotionVector>().z, 2));

    motion.stop(MotionSource::accelerometer);
    advance(clock, motion, 1000);
    // After the stop, 1000 ms brings no sample, so the count stays at 11.
    QCOMPARE(samples.size(), 11);
    QCOMPARE(clock.waitingCount(), 0);

    // A new start after a stop polls once per interval again.
    motion.start(MotionSource::accelerometer, std::chrono::milliseconds(100));
    QVERIFY(settled(motion));
    advance(clock, motion, 500);
    // Five polls in 500 ms added to the 11 earlier samples give 16, which shows the restarted
    // source polls once per interval.
    QCOMPARE(samples.size(), 16);
    stopAll(motion, clock);
}

void TestLinuxMotion::machineWithoutSensorsStartsNothing() {
    QTemporaryDir root;
    // A device of another kind (a light sensor) is no motion sensor.
    writeFiles(root.path(), {{"iio:device0/in_illuminance_raw", "300"}});
    FakeClock clock;
    clock.setAutoAdvance(false);
    LinuxMotion motion(clock, root.path());
    QSignalSpy samples(&motion, &LinuxMotion::sampled);
    QSignalSpy failures(&motion, &LinuxMotion::sampleFailed);
    QSignalSpy pressures(&motion, &LinuxMotion::pressureSampled);

    startAll(motion);
    QVERIFY(settled(motion));
    for (MotionSource source : allSources)
        QCOMPARE(motion.presence(source), SensorPresence::absent);
    QCOMPARE(motion.relativeAltitudePresence(), SensorPresence::absent);
    // Absent sensors schedule no poll, so no sleep is waiting on the clock.
    QCOMPARE(clock.waitingCount(), 0);
    advance(clock, motion, 2000);
    // Two seconds pass with no emission of any of the three kinds.
    QCOMPARE(samples.size() + failures.size() + pressures.size(), 0);

    // No IIO directory at all.
    LinuxMotion bare(clock, root.path() + "/nothing");
    startAll(bare);
    QVERIFY(settled(bare));
    QCOMPARE(bare.presence(MotionSource::accelerometer), SensorPresence::absent);
    QCOMPARE(bare.relativeAltitudePresence(), SensorPresence::absent);
}

void TestLinuxMotion::deviceThatVanishesReportsFailedSamples() {
    QTemporaryDir root;
    writeFiles(root.path(), phoneSensors());
    FakeClock clock;
    clock.setAutoAdvance(false);
    LinuxMotion motion(clock, root.path());
    QSignalSpy samples(&motion, &LinuxMotion::sampled);
    QSignalSpy failures(&motion, &LinuxMotion::sampleFailed);
    QSignalSpy pressures(&motion, &LinuxMotion::pressureSampled);
    QSignalSpy pressureFailures(&motion, &LinuxMotion::pressureFailed);

    // Only the magnetometer (iio:device1) and pressure (iio:device2) run. iio:device0 stays
    // untouched.
    motion.start(MotionSource::magnetometer, std::chrono::milliseconds(100));
    motion.startRelativeAltitude();
    QVERIFY(settled(motion));
    advance(clock, motion, 1000);
    QCOMPARE(samples.size(), 10);
    // In 1000 ms, 10 magnetometer samples at 100 ms and one pressure sample.
    QCOMPARE(pressures.size(), 1);

    // Removes the two running devices' directories between polls.
    QVERIFY(QDir(root.path() + QLatin1Char('/') + devices + "iio:device1").removeRecursively());
    QVERIFY(QDir(root.path() + QLatin1Char('/') + devices + "iio:device2").removeRecursively());
    advance(clock, motion, 1000);
    QCOMPARE(samples.size(), 10);
    // Each of the next 10 polls emits sampleFailed instead of sampled, and carries the source that
    // failed.
    QCOMPARE(failures.size(), 10);
    QVERIFY(failures[0][0].value<MotionSource>() == MotionSource::magnetometer);
    // The single pressure poll in this second also fails, once.
    QCOMPARE(pressureFailures.size(), 1);
    // The devices are looked for once per start, not at each question.
    QCOMPARE(motion.presence(MotionSource::magnetometer), SensorPresence::present);
    QCOMPARE(motion.relativeAltitudePresence(), SensorPresence::present);

    motion.stop(MotionSource::magnetometer);
    motion.stopRelativeAltitude();
    // Stopping resets presence to unknown until the next start looks again.
    QCOMPARE(motion.presence(MotionSource::magnetometer), SensorPresence::unknown);
    advance(clock, motion, 1000);
    // No failures are added after the stop.
    QCOMPARE(failures.size(), 10);
    QCOMPARE(clock.waitingCount(), 0);

    // The next start looks again.
    motion.startRelativeAltitude();
    QVERIFY(settled(motion));
    // The new look-up no longer finds the pressure device, so the source is absent and no poll is
    // scheduled.
    QCOMPARE(motion.relativeAltitudePresence(), SensorPresence::absent);
    QCOMPARE(clock.waitingCount(), 0);
}

void TestLinuxMotion::stalledReadHoldsUpNeitherScreenNorOtherSensors() {
    QTemporaryDir root;
    writeFiles(root.path(), phoneSensors());
    FakeClock clock;
    clock.setAutoAdvance(false);
    LinuxMotion motion(clock, root.path());
    QSignalSpy samples(&motion, &LinuxMotion::sampled);
    QSignalSpy failures(&motion, &LinuxMotion::sampleFailed);
    motion.start(MotionSource::accelerometer, std::chrono::milliseconds(100));
    motion.start(MotionSource::magnetometer, std::chrono::milliseconds(100));
    QVERIFY(settled(motion));

    // The accelerometer's channel is now a FIFO nobody writes, whose plain open would wait forever:
    // it is refused at once, and only the accelerometer fails its samples.
    const QString stalled = root.path() + QLatin1Char('/') + devices + "iio:device0/in_accel_x_raw";
    QVERIFY(QFile::remove(stalled));
    // Replaces the regular file with a FIFO at the same path. A blocking open of a FIFO without a
    // writer waits until a writer appears.
    QCOMPARE(mkfifo(QFile::encodeName(stalled).constData(), 0600), 0);
    // settled() passing on each of the ten ticks shows that the reads on the FIFO came back
    // instead of staying pending.
    for (int tick = 0; tick < 10; ++tick) {
        clock.advance(100);
        QVERIFY(settled(motion));
    }
    // Counts the recorded emissions whose first argument is the given source.
    const auto count = [](const QSignalSpy& spy, MotionSource source) {
        return std::count_if(spy.cbegin(), spy.cend(), [source](const QList<QVariant>& sample) {
            return sample[0].value<MotionSource>() == source;
        });
    };
    // The magnetometer still sampled on every tick, despite the accelerometer's failing read.
    QCOMPARE(count(samples, MotionSource::magnetometer), 10);
    QCOMPARE(count(samples, MotionSource::accelerometer), 0);
    QCOMPARE(count(failures, MotionSource::accelerometer), 10);

    // A channel that reads again is sampled again.
    QVERIFY(QFile::remove(stalled));
    writeFiles(root.path(), {{"iio:device0/in_accel_x_raw", "5"}});
    clock.advance(100);
    QVERIFY(settled(motion));
    // A single further tick gives the accelerometer exactly one sample.
    QCOMPARE(count(samples, MotionSource::accelerometer), 1);
    stopAll(motion, clock);
}

VELK_TEST_MAIN(TestLinuxMotion)
#include "TestLinuxMotion.moc"
