/*
 * Checks the device checks against fixed inputs, one builder at a time and then as a whole run.
 * The data-driven slots pin the rules of each record builder: its check id, its
 * pass/fail/inconclusive verdict, the value text and the observation text. The probe-file slots
 * work on real temporary directories. The run slots drive velk::runDeviceChecks through a
 * RunHarness of fakes, read back what it stored and printed, and step the fake clock by hand to
 * trace the charging samples.
 */
#include "CheckRecordText.h"
#include "RunHarness.h"
#include "auto/DeviceChecks.h"
#include "support/TestMain.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using velk::BatteryState;
using velk::ChargeSample;
using velk::CheckRecord;
using velk::TestStatus;
using velk::ThermalState;

// These registrations let the velk types serve as QTest::addColumn/QFETCH column types and appear
// in QCOMPARE failure output; without them the data-driven slots do not compile.
Q_DECLARE_METATYPE(velk::CheckRecord)
Q_DECLARE_METATYPE(velk::BatteryState)
Q_DECLARE_METATYPE(velk::ThermalState)
Q_DECLARE_METATYPE(velk::TestStatus)

namespace {

// Most records that report a plain reading carry this observation, so the expected records share
// one copy.
const QString readFromOs = QStringLiteral("read from the OS");

// Builds one ChargeSample per level, all plugged in except the sample at index unpluggedAt. The
// default of -1 matches no index, so every sample stays plugged. For example, samples({0.8f, 0.8f,
// 0.8f}, 1) gives plugged, unplugged, plugged.
QList<ChargeSample> samples(const QList<float>& levels, int unpluggedAt = -1) {
    QList<ChargeSample> list;
    for (int i = 0; i < levels.size(); ++i)
        list.append({i != unpluggedAt, levels[i]});
    return list;
}

} // namespace

// Each private slot is one QtTest case, and slots ending in _data feed rows to the slot of the
// same name without the suffix.
class TestDeviceChecks : public QObject {
    Q_OBJECT

private slots:
    void thermalNamesAreTheFourLevels() {
        QCOMPARE(velk::thermalNames(), (QStringList{"nominal", "fair", "serious", "critical"}));
    }

    // The identity value is "model identifier, system version", and the record passes whatever
    // strings are given.
    void identityNamesModelAndSystem() {
        QCOMPARE(velk::identityRecord("iPhone", "iPhone14,2", "iOS", "17.4"),
                 (CheckRecord{54, TestStatus::pass, "iPhone iPhone14,2, iOS 17.4", readFromOs}));
        QCOMPARE(velk::identityRecord("Laptop", "x86_64", "debian", "12"),
                 (CheckRecord{54, TestStatus::pass, "Laptop x86_64, debian 12", readFromOs}));
    }

    void storageSizesCountMissingValuesAsZero() {
        // Reduces the StorageSizes result to a pair so that QCOMPARE can print both figures on a
        // mismatch.
        const auto sizes = [](std::optional<velk::VolumeCapacity> volume) {
            const velk::StorageSizes s = velk::storageSizes(volume);
            return QPair<double, double>(s.totalGB, s.freeGB);
        };
        // Bytes are divided by 10^9 and not rounded: 999,999,999 bytes gives 0.999999999. A
        // missing volume, or a missing field of a volume, counts as 0 without touching the other
        // field.
        QCOMPARE(sizes(velk::VolumeCapacity{128'000'000'000, 999'999'999}),
                 (QPair<double, double>(128, 0.999999999)));
        QCOMPARE(sizes(std::nullopt), (QPair<double, double>(0, 0)));
        QCOMPARE(sizes(velk::VolumeCapacity{std::nullopt, 5'000'000'000}), (QPair<double, double>(0, 5)));
        QCOMPARE(sizes(velk::VolumeCapacity{64'000'000'000, std::nullopt}), (QPair<double, double>(64, 0)));
    }

    void memoryAndStorageSizes_data() {
        QTest::addColumn<qulonglong>("memory");
        QTest::addColumn<double>("totalGB");
        QTest::addColumn<QString>("value");
        // Memory uses units of 2^30 bytes and one decimal: 6,012,954,214 / 1,073,741,824 is about
        // 5.6. Storage is shown as whole GB.
        QTest::newRow("phone") << qulonglong(6'012'954'214) << 128.0 << "5.6 GB RAM, 128 GB storage";
        // 6 << 30 bytes is exactly 6.0 in these units, and storage 255.9 is rounded to 256 rather
        // than cut to 255.
        QTest::newRow("memory in units of 2^30")
            << qulonglong(6ull << 30) << 255.9 << "6.0 GB RAM, 256 GB storage";
        // 5,637,144,576 bytes is exactly 5.25 units, and the value shows 5.2, so a halfway case
        // rounds to the even digit.
        QTest::newRow("a tie rounds to even")
            << qulonglong(5'637'144'576) << 64.0 << "5.2 GB RAM, 64 GB storage";
        // A failed storage query arrives as 0.0 GB total and still gives a pass record; nothing
        // here flags the zero.
        QTest::newRow("storage query failed") << qulonglong(4ull << 30) << 0.0 << "4.0 GB RAM, 0 GB storage";
        // A memory of 0 is printed as 0.0 GB and does not change the verdict.
        QTest::newRow("memory not reported") << qulonglong(0) << 128.0 << "0.0 GB RAM, 128 GB storage";
    }
    void memoryAndStorageSizes() {
        QFETCH(qulonglong, memory);
        QFETCH(double, totalGB);
        QFETCH(QString, value);
        QCOMPARE(velk::memoryAndStorageRecord(memory, totalGB),
                 (CheckRecord{51, TestStatus::pass, value, readFromOs}));
    }

    void writeProbeAndFreeSpace_data() {
        QTest::addColumn<bool>("written");
        QTest::addColumn<double>("freeGB");
        QTest::addColumn<CheckRecord>("record");
        const QString ok = QStringLiteral("write test ok");
        const QString notWritten = QStringLiteral("could not write a test file");
        // Exactly 1.0 GB free passes, so the limit is inclusive. The value keeps one decimal
        // whatever the verdict.
        QTest::newRow("1.0 GB free") << true << 1.0 << CheckRecord{52, TestStatus::pass, "1.0 GB free", ok};
        // 0.99 shows as "1.0 GB free" but fails, so the verdict compares the unrounded figure, not
        // the printed one.
        QTest::newRow("0.99 GB free") << true << 0.99 << CheckRecord{52, TestStatus::fail, "1.0 GB free", ok};
        // The same rule in bytes: 999,999,999 / 1e9 is just under 1.0 and fails although it prints
        // as 1.0.
        QTest::newRow("999,999,999 bytes shows 1.0 yet fails")
            << true << 999'999'999 / 1e9 << CheckRecord{52, TestStatus::fail, "1.0 GB free", ok};
        QTest::newRow("plenty free") << true << 42.0 << CheckRecord{52, TestStatus::pass, "42.0 GB free", ok};
        // A failed write fails the check even with plenty of room, and only the observation text
        // changes.
        QTest::newRow("write failed with room")
            << false << 42.0 << CheckRecord{52, TestStatus::fail, "42.0 GB free", notWritten};
        QTest::newRow("storage query failed")
            << true << 0.0 << CheckRecord{52, TestStatus::fail, "0.0 GB free", ok};
    }
    void writeProbeAndFreeSpace() {
        QFETCH(bool, written);
        QFETCH(double, freeGB);
        QFETCH(CheckRecord, record);
        QCOMPARE(velk::writeProbeRecord(written, freeGB), record);
    }

    // These rows put the pass limit at 59 Hz: 59 passes and 58 fails. A rate of 0, when no screen
    // is reported, also fails.
    void refreshRate_data() {
        QTest::addColumn<int>("fps");
        QTest::addColumn<TestStatus>("status");
        QTest::newRow("120 Hz") << 120 << TestStatus::pass;
        QTest::newRow("60 Hz") << 60 << TestStatus::pass;
        QTest::newRow("59 Hz") << 59 << TestStatus::pass;
        QTest::newRow("58 Hz") << 58 << TestStatus::fail;
        QTest::newRow("no screen") << 0 << TestStatus::fail;
    }
    void refreshRate() {
        QFETCH(int, fps);
        QFETCH(TestStatus, status);
        QCOMPARE(velk::refreshRateRecord(fps), (CheckRecord{64, status, QString::number(fps) + " Hz max",
                                                            "highest refresh rate this screen supports"}));
    }

    void resolution_data() {
        QTest::addColumn<QSizeF>("bounds");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("value");
        QTest::newRow("phone") << QSizeF(1170, 2532) << 3.0 << "1170x2532 px, @3x";
        // The scale is cut, not rounded: 2.88 gives @2x.
        QTest::newRow("scale fraction dropped") << QSizeF(1080, 2340) << 2.88 << "1080x2340 px, @2x";
        // Each side is cut to a whole pixel, so 1179.9 shows as 1179.
        QTest::newRow("size fractions dropped") << QSizeF(1179.9, 2556.5) << 3.0 << "1179x2556 px, @3x";
        // With no screen the record is still a pass, showing zeros.
        QTest::newRow("no screen") << QSizeF(0, 0) << 0.0 << "0x0 px, @0x";
    }
    void resolution() {
        QFETCH(QSizeF, bounds);
        QFETCH(double, scale);
        QFETCH(QString, value);
        QCOMPARE(velk::resolutionRecord(bounds, scale),
                 (CheckRecord{65, TestStatus::pass, value, readFromOs}));
    }

    void batteryLevel_data() {
        QTest::addColumn<float>("level");
        QTest::addColumn<BatteryState>("state");
        QTest::addColumn<CheckRecord>("record");
        const QString notReported =
            QStringLiteral("battery level not reported (simulator or monitoring blocked)");
        QTest::newRow("unplugged") << 0.87f << BatteryState::unplugged
                                   << CheckRecord{23, TestStatus::pass, "87%", readFromOs};
        QTest::newRow("charging") << 0.87f << BatteryState::charging
                                  << CheckRecord{23, TestStatus::pass, "87% (charging)", readFromOs};
        // The harness maps BatteryState::full to charging through velk::isCharging, so a full
        // battery gets the "(charging)" suffix.
        QTest::newRow("full counts as charging")
            << 1.0f << BatteryState::full << CheckRecord{23, TestStatus::pass, "100% (charging)", readFromOs};
        // An unknown state still reports the level, with no suffix.
        QTest::newRow("state unknown")
            << 0.5f << BatteryState::unknown << CheckRecord{23, TestStatus::pass, "50%", readFromOs};
        QTest::newRow("empty") << 0.0f << BatteryState::unplugged
                               << CheckRecord{23, TestStatus::pass, "0%", readFromOs};
        // The percentage is taken from the float level: 0.57f must give 57 and not 56, even though
        // 0.57f is not exact in binary.
        QTest::newRow("single precision")
            << 0.57f << BatteryState::unplugged << CheckRecord{23, TestStatus::pass, "57%", readFromOs};
        // The percentage is truncated: 0.999 gives 99, not 100.
        QTest::newRow("fraction dropped")
            << 0.999f << BatteryState::unplugged << CheckRecord{23, TestStatus::pass, "99%", readFromOs};
        // A negative level means no reading, so the record is inconclusive with an empty value
        // whatever the charging state.
        QTest::newRow("not reported")
            << -1.0f << BatteryState::unknown << CheckRecord{23, TestStatus::inconclusive, "", notReported};
        QTest::newRow("not reported while charging")
            << -1.0f << BatteryState::charging << CheckRecord{23, TestStatus::inconclusive, "", notReported};
    }
    void batteryLevel() {
        QFETCH(float, level);
        QFETCH(BatteryState, state);
        QFETCH(CheckRecord, record);
        QCOMPARE(velk::batteryLevelRecord(level, velk::isCharging(state)), record);
    }

    // These three ids always come back inconclusive with fixed guidance, and the full run places
    // them in this same order after the battery level.
    void unreportedBatteryValuesAreInconclusive() {
        const QList<CheckRecord> expected{
            {24, TestStatus::inconclusive, "",
             "iOS does not give apps the battery health %: read Settings > Battery > Battery Health, or the "
             "PC over USB"},
            {67, TestStatus::inconclusive, "",
             "iOS does not give apps the cycle count: the PC reads it over USB"},
            {79, TestStatus::inconclusive, "",
             "iOS does not give apps the maximum capacity: the PC reads it over USB"},
        };
        QCOMPARE(velk::unreportedBatteryRecords(), expected);
    }

    void thermalState_data() {
        QTest::addColumn<ThermalState>("state");
        QTest::addColumn<TestStatus>("status");
        QTest::addColumn<QString>("value");
        QTest::newRow("nominal") << ThermalState::nominal << TestStatus::pass << "thermal state: nominal";
        QTest::newRow("fair") << ThermalState::fair << TestStatus::pass << "thermal state: fair";
        QTest::newRow("serious") << ThermalState::serious << TestStatus::fail << "thermal state: serious";
        QTest::newRow("critical") << ThermalState::critical << TestStatus::fail << "thermal state: critical";
        // A value past the last enumerator is reported as critical and fails, so out-of-range
        // states are clamped rather than rejected.
        QTest::newRow("beyond the last level")
            << ThermalState(4) << TestStatus::fail << "thermal state: critical";
    }
    void thermalState() {
        QFETCH(ThermalState, state);
        QFETCH(TestStatus, status);
        QFETCH(QString, value);
        QCOMPARE(velk::thermalRecord(state),
                 (CheckRecord{25, status, value,
                              QString::fromUtf8("iOS exposes thermal state only, not \u00b0C or mV")}));
    }

    // Without a thermal reading, both the thermal record and a stability run whose samples would
    // otherwise pass become inconclusive, with the no-temperature observation.
    void noTemperatureIsNoThermalVerdict() {
        const QString noTemperature = QStringLiteral("the platform reports no temperature");
        QCOMPARE(velk::thermalRecord(std::nullopt),
                 (CheckRecord{25, TestStatus::inconclusive, "", noTemperature}));
        // Five steady, plugged samples: the level does not decide the verdict here, so only the
        // missing temperature keeps this from a pass.
        const QList<ChargeSample> steady = samples({0.8f, 0.8f, 0.8f, 0.8f, 0.8f});
        QCOMPARE(velk::chargingStabilityRecord(true, std::nullopt, steady),
                 (CheckRecord{80, TestStatus::inconclusive, "5 samples over 10 s", noTemperature}));
        // What was measured still fails it.
        QCOMPARE(
            velk::chargingStabilityRecord(true, std::nullopt, samples({0.8f, 0.8f, 0.8f, 0.8f, 0.8f}, 3)),
            (CheckRecord{80, TestStatus::fail, "5 samples over 10 s", ""}));
    }

    void chargingAndUsbData() {
        // The USB data record does not depend on the input, so both charging cases end with this
        // same record.
        const CheckRecord usb{
            27, TestStatus::inconclusive, "",
            "USB data is proven by the PC seeing this phone: not testable from inside the app"};
        // When charging, the value is "charging" and the verdict is pass. Otherwise the record is
        // inconclusive with an empty value.
        QCOMPARE(velk::chargingRecords(true),
                 (QList<CheckRecord>{
                     {26, TestStatus::pass, "charging", "cable or wireless: iOS cannot tell which"}, usb}));
        QCOMPARE(
            velk::chargingRecords(false),
            (QList<CheckRecord>{{26, TestStatus::inconclusive, "", "plug in a charger and run again"}, usb}));
    }

    void chargingStability_data() {
        QTest::addColumn<bool>("charging");
        QTest::addColumn<ThermalState>("thermal");
        QTest::addColumn<QList<ChargeSample>>("taken");
        QTest::addColumn<TestStatus>("status");
        const QList<float> steady{0.80f, 0.80f, 0.80f, 0.80f, 0.80f};
        QTest::newRow("steady") << true << ThermalState::nominal << samples(steady) << TestStatus::pass;
        QTest::newRow("rising") << true << ThermalState::nominal
                                << samples({0.50f, 0.505f, 0.51f, 0.515f, 0.52f}) << TestStatus::pass;
        // Only the first and the last level are compared: the 0.79 dip in the middle is ignored,
        // and a final drop of 0.003 from 0.80 passes.
        QTest::newRow("only first and last count, drop 0.003")
            << true << ThermalState::nominal << samples({0.80f, 0.80f, 0.79f, 0.80f, 0.797f})
            << TestStatus::pass;
        // A drop of 0.006 between the first and last sample fails, so the allowed drop lies
        // between 0.003 and 0.006.
        QTest::newRow("drop 0.006") << true << ThermalState::nominal
                                    << samples({0.80f, 0.80f, 0.79f, 0.80f, 0.794f}) << TestStatus::fail;
        QTest::newRow("unplugged mid-sample")
            << true << ThermalState::nominal << samples(steady, 2) << TestStatus::fail;
        // One unplugged sample fails the run wherever it falls, including the last one.
        QTest::newRow("unplugged at the last sample")
            << true << ThermalState::nominal << samples(steady, 4) << TestStatus::fail;
        // Fair heat passes like nominal, while serious and critical fail, the same split as the
        // thermal record.
        QTest::newRow("fair") << true << ThermalState::fair << samples(steady) << TestStatus::pass;
        QTest::newRow("serious") << true << ThermalState::serious << samples(steady) << TestStatus::fail;
        QTest::newRow("critical") << true << ThermalState::critical << samples(steady) << TestStatus::fail;
    }
    void chargingStability() {
        QFETCH(bool, charging);
        QFETCH(ThermalState, thermal);
        QFETCH(QList<ChargeSample>, taken);
        QFETCH(TestStatus, status);
        QCOMPARE(velk::chargingStabilityRecord(charging, thermal, taken),
                 (CheckRecord{80, status, "5 samples over 10 s", ""}));
    }

    // A missing level anywhere, first, last or between, gives inconclusive rather than a
    // comparison against -1. An unplugged sample or serious heat still fails first, with an empty
    // observation.
    void stabilityOnAMissingReadingIsNeverAPass_data() {
        QTest::addColumn<ThermalState>("thermal");
        QTest::addColumn<QList<ChargeSample>>("taken");
        QTest::addColumn<TestStatus>("status");
        QTest::addColumn<QString>("observation");
        const QString noLevel = QStringLiteral("the platform reports no battery level");
        QTest::newRow("no level at any sample")
            << ThermalState::nominal << samples({-1, -1, -1, -1, -1}) << TestStatus::inconclusive << noLevel;
        QTest::newRow("level lost at the last sample")
            << ThermalState::nominal << samples({0.8f, 0.8f, 0.8f, 0.8f, -1}) << TestStatus::inconclusive
            << noLevel;
        QTest::newRow("level unknown at one sample between")
            << ThermalState::nominal << samples({0.8f, 0.8f, -1, 0.8f, 0.8f}) << TestStatus::inconclusive
            << noLevel;
        QTest::newRow("unplugged fails on what was measured")
            << ThermalState::nominal << samples({-1, -1, -1, -1, -1}, 2) << TestStatus::fail << QString();
        QTest::newRow("heat fails on what was measured")
            << ThermalState::serious << samples({-1, -1, -1, -1, -1}) << TestStatus::fail << QString();
    }
    void stabilityOnAMissingReadingIsNeverAPass() {
        QFETCH(ThermalState, thermal);
        QFETCH(QList<ChargeSample>, taken);
        QFETCH(TestStatus, status);
        QFETCH(QString, observation);
        QCOMPARE(velk::chargingStabilityRecord(true, thermal, taken),
                 (CheckRecord{80, status, "5 samples over 10 s", observation}));
    }

    // When not charging, the record is inconclusive with an empty value whatever the heat and with
    // no samples, so the sample list is not needed.
    void stabilityWithoutChargingIsInconclusive() {
        const CheckRecord expected{80, TestStatus::inconclusive, "",
                                   "not charging: plug in a charger and run again"};
        QCOMPARE(velk::chargingStabilityRecord(false, ThermalState::nominal, {}), expected);
        QCOMPARE(velk::chargingStabilityRecord(false, ThermalState::critical, {}), expected);
    }

    // Runs on real temporary directories, which remove themselves, so each case starts empty and
    // leaves nothing behind.
    void probeFileIsWrittenAndRemoved() {
        QTemporaryDir directory;
        const QString probe = directory.filePath("velk-probe.bin");

        QVERIFY(velk::writeProbeFile(directory.path()));
        // The probe must be gone after a successful write, so repeated runs never add up files.
        QVERIFY(!QFile::exists(probe));

        // A probe left behind is replaced.
        QFile leftover(probe);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("old");
        leftover.close();
        // A stale probe with other contents does not make the write fail.
        QVERIFY(velk::writeProbeFile(directory.path()));
        QVERIFY(!QFile::exists(probe));

        // A link in its place is replaced, not followed.
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("keep.txt");
        QFile keep(target);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("keep");
        keep.close();
        // The link points outside the probe directory at a file whose contents must survive.
        QVERIFY(QFile::link(target, probe));
        QVERIFY(velk::writeProbeFile(directory.path()));
        // QFileInfo::exists follows links, so the isSymLink check is what proves the link itself
        // was removed and not just left dangling.
        QVERIFY(!QFileInfo::exists(probe) && !QFileInfo(probe).isSymLink());
        // Reopening the target shows that the probe write never went through the link.
        QVERIFY(keep.open(QIODevice::ReadOnly));
        QCOMPARE(keep.readAll(), QByteArray("keep"));
    }

    void probeFileFailsWhereNothingCanBeWritten() {
        QTemporaryDir directory;
        // A directory that does not exist gives false rather than being created.
        QVERIFY(!velk::writeProbeFile(directory.filePath("missing")));
        // A directory of that name cannot be replaced.
        QVERIFY(QDir(directory.path()).mkdir("velk-probe.bin"));
        QVERIFY(!velk::writeProbeFile(directory.path()));
    }

    // The harness defaults describe a phone that is not charging, so this run gives the full
    // record order with every reading present and stability inconclusive.
    void stepsRecordInOrderOnThePhone() {
        velk::test::RunHarness run;
        QCoro::waitFor(velk::runDeviceChecks(run.context));

        const QString usb = QStringLiteral(
            "USB data is proven by the PC seeing this phone: not testable from inside the app");
        // The expected list fixes both the order in which records are stored and each record's
        // content.
        const QList<CheckRecord> expected{
            {54, TestStatus::pass, "iPhone iPhone14,2, iOS 17.4", readFromOs},
            {51, TestStatus::pass, "6.0 GB RAM, 128 GB storage", readFromOs},
            {52, TestStatus::pass, "42.0 GB free", "write test ok"},
            {64, TestStatus::pass, "120 Hz max", "highest refresh rate this screen supports"},
            {65, TestStatus::pass, "1170x2532 px, @3x", readFromOs},
            // Read after monitoring was switched on: the fake, like the phone, reports -1 before.
            {23, TestStatus::pass, "87%", readFromOs},
            velk::unreportedBatteryRecords()[0],
            velk::unreportedBatteryRecords()[1],
            velk::unreportedBatteryRecords()[2],
            {25, TestStatus::pass, "thermal state: nominal",
             QString::fromUtf8("iOS exposes thermal state only, not \u00b0C or mV")},
            {26, TestStatus::inconclusive, "", "plug in a charger and run again"},
            {27, TestStatus::inconclusive, "", usb},
            {80, TestStatus::inconclusive, "", "not charging: plug in a charger and run again"},
        };
        QCOMPARE(run.recorded(), expected);
        QVERIFY(run.allAutomated());
        // One progress line for each group of steps. The storage line ends in an ellipsis and
        // comes last, after the battery group.
        QCOMPARE(run.lines,
                 (QStringList{"Identity, RAM and storage read", "Display refresh rate and resolution read",
                              "Battery and charging read",
                              QString::fromUtf8("Storage write/read test (64 MB)\u2026")}));
        // Not charging: only the 0.4 s wait for the battery readings.
        QCOMPARE(run.fake.clock.totalSleptMs(), 400);
        // Monitoring must stay on, since the level is read only after it is switched on.
        QVERIFY(run.fake.battery.isMonitoringEnabled());
        QVERIFY(
            !QFile::exists(QDir(run.fake.storage.temporaryDirectory().value()).filePath("velk-probe.bin")));
    }

    // Zeroes or clears every reading the fakes supply, to show that each one still yields a stored
    // record and not a skipped step.
    void missingReadingsAreRecordedAsSuch() {
        velk::test::RunHarness run;
        run.fake.storage.volume.reset();
        run.fake.system.memoryBytes = 0;
        run.fake.screen.framesPerSecond = 0;
        run.fake.screen.bounds = QSizeF(0, 0);
        run.fake.screen.scale = 0;
        run.fake.battery.batteryState = BatteryState::unknown;
        run.fake.battery.batteryLevel = -1.0f;
        QCoro::waitFor(velk::runDeviceChecks(run.context));

        // A missing result becomes a default TestResult, so the comparison shows a mismatch
        // instead of dereferencing an empty optional.
        const auto result = [&](qint64 id) { return run.store.result(id).value_or(velk::TestResult{}); };
        QCOMPARE(result(51).value, QStringLiteral("0.0 GB RAM, 0 GB storage"));
        QCOMPARE(result(52).status, TestStatus::fail);
        QCOMPARE(result(52).value, QStringLiteral("0.0 GB free"));
        QCOMPARE(result(64).status, TestStatus::fail);
        QCOMPARE(result(65).value, QStringLiteral("0x0 px, @0x"));
        QCOMPARE(result(23).status, TestStatus::inconclusive);
        QCOMPARE(result(26).status, TestStatus::inconclusive);
        QCOMPARE(result(80).status, TestStatus::inconclusive);
    }

    // A battery that says it charges but gives no level, on a machine that reports no temperature.
    void noReadingIsRecordedAsAPass() {
        // The charging state passes the charging gate, so it is the missing level and missing
        // temperature that must make the verdicts inconclusive.
        velk::test::RunHarness run;
        run.fake.battery.batteryState = BatteryState::charging;
        run.fake.battery.batteryLevel = -1.0f;
        run.fake.system.thermal.reset();
        QCoro::waitFor(velk::runDeviceChecks(run.context));

        const auto result = [&](qint64 id) { return run.store.result(id).value_or(velk::TestResult{}); };
        QCOMPARE(result(25).status, TestStatus::inconclusive);
        QCOMPARE(result(25).observation, QStringLiteral("the platform reports no temperature"));
        QCOMPARE(result(80).status, TestStatus::inconclusive);
        QCOMPARE(result(80).observation, QStringLiteral("the platform reports no battery level"));
    }

    // With no temporary directory available, the write step still records a failure, with the
    // could-not-write observation.
    void noPrivateTemporaryDirectoryMeansNoTestFile() {
        velk::test::RunHarness run;
        run.fake.storage.directoryAvailable = false;
        QCoro::waitFor(velk::runDeviceChecks(run.context));
        const std::optional<velk::TestResult> probe = run.store.result(52);
        QVERIFY(probe);
        QCOMPARE(probe->status, TestStatus::fail);
        QCOMPARE(probe->observation, QStringLiteral("could not write a test file"));
    }

    // Each row gives the level and state that the fake reports at each of the five samples. The
    // drop and unplug rows match the pure-function rows, and "becomes full" shows that the full
    // state counts as still charging.
    void chargingIsSampledFiveTimesTwoSecondsApart_data() {
        QTest::addColumn<QList<float>>("levels");
        QTest::addColumn<QList<BatteryState>>("states");
        QTest::addColumn<TestStatus>("status");
        using S = BatteryState;
        QTest::newRow("drop of 0.003")
            << QList<float>{0.80f, 0.80f, 0.79f, 0.80f, 0.797f}
            << QList<S>{S::charging, S::charging, S::charging, S::charging, S::charging} << TestStatus::pass;
        QTest::newRow("drop of 0.006")
            << QList<float>{0.80f, 0.80f, 0.79f, 0.80f, 0.794f}
            << QList<S>{S::charging, S::charging, S::charging, S::charging, S::charging} << TestStatus::fail;
        QTest::newRow("unplugged mid-sample")
            << QList<float>{0.80f, 0.80f, 0.80f, 0.80f, 0.80f}
            << QList<S>{S::charging, S::charging, S::unplugged, S::charging, S::charging} << TestStatus::fail;
        QTest::newRow("becomes full")
            << QList<float>{0.99f, 1.0f, 1.0f, 1.0f, 1.0f}
            << QList<S>{S::charging, S::full, S::full, S::full, S::full} << TestStatus::pass;
    }
    void chargingIsSampledFiveTimesTwoSecondsApart() {
        QFETCH(QList<float>, levels);
        QFETCH(QList<BatteryState>, states);
        QFETCH(TestStatus, status);

        velk::test::RunHarness run;
        // With auto-advance off, the coroutine pauses at every sleep until the test moves the
        // clock, so the test can change readings between samples.
        run.fake.clock.setAutoAdvance(false);
        run.fake.battery.batteryState = BatteryState::charging;
        run.fake.battery.batteryLevel = 0.80f;
        auto steps = velk::runDeviceChecks(run.context);
        // At 399 ms the 400 ms battery wait has not ended, so no battery record exists yet.
        run.fake.clock.advance(399);
        QVERIFY(!run.store.result(23)); // the battery is read only after 0.4 s

        // Each sample is taken as its 2 s wait begins; the reading set now is the next one taken.
        for (int i = 0; i < 5; ++i) {
            run.fake.battery.batteryState = states[i];
            run.fake.battery.batteryLevel = levels[i];
            // The first step of 1 ms ends the 400 ms wait; the battery level and the first sample
            // are read then. Each later 2000 ms ends a sample wait and takes the next sample.
            run.fake.clock.advance(i == 0 ? 1 : 2000);
            // The stability record is stored only after the last wait, so it must not exist during
            // sampling.
            QVERIFY(!run.store.result(80));
        }
        // The level record was built from the first sample's reading, truncated to a whole
        // percent.
        QCOMPARE(run.store.result(23)->value, QString::number(int(levels[0] * 100.0f)) + "% (charging)");
        QCOMPARE(run.store.result(26)->status, TestStatus::pass);
        // The clock is at 8,400 ms here: the fifth sample was taken at the start of its wait, and
        // 2,000 ms of that wait remain.
        QVERIFY(!steps.isReady()); // still in the wait after the fifth sample
        run.fake.clock.advance(2000);
        QVERIFY(steps.isReady());

        QCOMPARE(run.store.result(80)->status, status);
        QCOMPARE(run.store.result(80)->value, QStringLiteral("5 samples over 10 s"));
        // 400 ms before the battery read plus five 2,000 ms waits makes 10,400 ms.
        QCOMPARE(run.fake.clock.totalSleptMs(), 10'400);
        // The storage step runs after sampling ends, so its line is still printed last.
        QCOMPARE(run.lines.last(), QString::fromUtf8("Storage write/read test (64 MB)\u2026"));
    }
};

// Supplies main(), which runs the slots above, and the moc include compiles the Q_OBJECT code of
// this class into this file.
VELK_TEST_MAIN(TestDeviceChecks)
#include "TestDeviceChecks.moc"
