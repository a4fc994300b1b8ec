/*
 * Tests the readers of sysfs and procfs files: LinuxBattery's state and level, LinuxSystemInfo's
 * thermal state, memory and model, readThermalZones, LinuxStorage's home volume, LinuxScreen's
 * brightness and sizes, and the Bluetooth helpers. Most tests write a sysfs-like tree with
 * writeTree into a temporary directory and give that directory to the reader as its root, so no
 * real device is read. Data-driven slots pair each set of files with the expected result. Other
 * tests call free functions directly with plain arguments.
 */
#include "platform/linux/display/LinuxScreen.h"
#include "platform/linux/radios/LinuxBluetooth.h"
#include "platform/linux/storage/LinuxStorage.h"
#include "platform/linux/system/LinuxBattery.h"
#include "platform/linux/system/LinuxSystemInfo.h"
#include "platform/linux/system/LinuxThermal.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using velk::BatteryState;
using velk::ThermalState;

// Lets QTest columns and QFETCH carry these enums and the optional thermal state, whose empty
// value stands for no state reported.
Q_DECLARE_METATYPE(velk::BatteryState)
Q_DECLARE_METATYPE(velk::ThermalState)
Q_DECLARE_METATYPE(std::optional<velk::ThermalState>)

namespace {

// A tree of sysfs-like files: {"sys/class/power_supply/BAT0/status", "Charging"}, ...
using Files = QList<QPair<QString, QString>>;

// Paths are taken from the root itself, and each value ends in a newline as sysfs values do. A
// QVERIFY failing here returns only from this helper.
void writeTree(const QString& root, const Files& files) {
    for (const auto& [path, content] : files) {
        const QString full = root + QLatin1Char('/') + path;
        QVERIFY(QDir().mkpath(QFileInfo(full).absolutePath()));
        QFile file(full);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8() + '\n');
    }
}

// A battery of type Battery that reports present, a status, a capacity in percent, and energy_now
// and energy_full. The energy files hold 28500000 / 50000000 = 0.57 of full, whatever capacity is
// given.
Files laptopBattery(const QString& status, const QString& capacity) {
    return {{"sys/class/power_supply/BAT0/type", "Battery"},
            {"sys/class/power_supply/BAT0/present", "1"},
            {"sys/class/power_supply/BAT0/status", status},
            {"sys/class/power_supply/BAT0/capacity", capacity},
            {"sys/class/power_supply/BAT0/energy_now", "28500000"},
            {"sys/class/power_supply/BAT0/energy_full", "50000000"}};
}

// A mains adapter whose online file holds "1" or "0".
Files adapter(bool online) {
    return {{"sys/class/power_supply/AC/type", "Mains"},
            {"sys/class/power_supply/AC/online", online ? "1" : "0"}};
}

// Writes thermal_zone<index>/type and temp, plus any trip files given by name into the same
// directory.
Files zone(int index, const QString& type, const QString& temp, const Files& trips = {}) {
    const QString dir = QStringLiteral("sys/class/thermal/thermal_zone%1/").arg(index);
    Files files{{dir + "type", type}, {dir + "temp", temp}};
    for (const auto& [name, value] : trips)
        files.append({dir + name, value});
    return files;
}

// The trip points of a typical ACPI zone: a fan at 50 °C, throttling at 95 °C, shut-down at 105 °C.
const Files acpiTrips{{"trip_point_0_type", "critical"}, {"trip_point_0_temp", "105000"},
                      {"trip_point_1_type", "passive"},  {"trip_point_1_temp", "95000"},
                      {"trip_point_2_type", "active"},   {"trip_point_2_temp", "50000"}};

} // namespace

class TestLinuxReaders : public QObject {
    Q_OBJECT

private slots:
    void batteryReadsPowerSupplies_data() {
        QTest::addColumn<Files>("files");
        QTest::addColumn<BatteryState>("state");
        QTest::addColumn<float>("level");

        // With capacity 57 and the energy ratio both at 0.57, these rows do not show which of the
        // two the level comes from.
        QTest::newRow("laptop on battery")
            << laptopBattery("Discharging", "57") + adapter(false) << BatteryState::unplugged << 0.57f;
        QTest::newRow("laptop charging")
            << laptopBattery("Charging", "57") + adapter(true) << BatteryState::charging << 0.57f;
        QTest::newRow("laptop full on the charger")
            << laptopBattery("Full", "100") + adapter(true) << BatteryState::full << 1.0f;
        // "Not charging" below 100 % counts as charging, as when a charge limit holds the level at
        // 80 %.
        QTest::newRow("charge held by a limit")
            << laptopBattery("Not charging", "80") + adapter(true) << BatteryState::charging << 0.8f;
        // At 100 %, "Not charging" counts as full. The level is 1.0 although the energy files give
        // 0.57, so a capacity file is taken before the energy ratio.
        QTest::newRow("charge held at 100")
            << laptopBattery("Not charging", "100") + adapter(true) << BatteryState::full << 1.0f;
        // An "Unknown" status is settled by the adapter: online gives charging and offline gives
        // unplugged.
        QTest::newRow("unknown status, adapter online")
            << laptopBattery("Unknown", "57") + adapter(true) << BatteryState::charging << 0.57f;
        QTest::newRow("unknown status, adapter offline")
            << laptopBattery("Unknown", "57") + adapter(false) << BatteryState::unplugged << 0.57f;
        // Without an adapter there is nothing to settle an "Unknown" status, so the state stays
        // unknown while the level is still read.
        QTest::newRow("unknown status, no adapter")
            << laptopBattery("Unknown", "57") << BatteryState::unknown << 0.57f;
        // With no capacity file, the level is energy_now / energy_full = 25000000 / 100000000 =
        // 0.25. This battery has no present file and is still counted.
        QTest::newRow("energy without capacity")
            << Files{{"sys/class/power_supply/BAT1/type", "Battery"},
                     {"sys/class/power_supply/BAT1/status", "Discharging"},
                     {"sys/class/power_supply/BAT1/energy_now", "25000000"},
                     {"sys/class/power_supply/BAT1/energy_full", "100000000"}}
            << BatteryState::unplugged << 0.25f;
        // Capacities are weighed by energy_full: (0.50 × 50000000 + 1.00 × 150000000) / 200000000
        // = 0.875. Using energy_now instead would give 0.8925.
        QTest::newRow("two batteries weighed by energy")
            << laptopBattery("Discharging", "50") +
                   Files{{"sys/class/power_supply/BAT1/type", "Battery"},
                         {"sys/class/power_supply/BAT1/status", "Discharging"},
                         {"sys/class/power_supply/BAT1/capacity", "100"},
                         {"sys/class/power_supply/BAT1/energy_full", "150000000"}}
            << BatteryState::unplugged << 0.875f;
        // A mains adapter with no battery gives an unknown state and level -1.
        QTest::newRow("no battery, desktop on mains") << adapter(true) << BatteryState::unknown << -1.0f;
        QTest::newRow("nothing at all") << Files{} << BatteryState::unknown << -1.0f;
        // A battery whose scope is Device is left out, so this row reads as having no battery at
        // all.
        QTest::newRow("only a mouse battery")
            << Files{{"sys/class/power_supply/hidpp_battery_0/type", "Battery"},
                     {"sys/class/power_supply/hidpp_battery_0/scope", "Device"},
                     {"sys/class/power_supply/hidpp_battery_0/status", "Discharging"},
                     {"sys/class/power_supply/hidpp_battery_0/capacity", "30"}}
            << BatteryState::unknown << -1.0f;
        // An empty slot, with present at 0, counts as no battery.
        QTest::newRow("empty battery slot") << Files{{"sys/class/power_supply/BAT0/type", "Battery"},
                                                     {"sys/class/power_supply/BAT0/present", "0"}}
                                            << BatteryState::unknown << -1.0f;
        // The status is still reported when no charge file gives a level.
        QTest::newRow("battery without a charge reading")
            << Files{{"sys/class/power_supply/BAT0/type", "Battery"},
                     {"sys/class/power_supply/BAT0/status", "Charging"}}
            << BatteryState::charging << -1.0f;
    }
    void batteryReadsPowerSupplies() {
        QFETCH(Files, files);
        QFETCH(BatteryState, state);
        QFETCH(float, level);
        QTemporaryDir root;
        writeTree(root.path(), files);

        velk::LinuxBattery battery(root.path());
        // Monitoring must be switched on before state and level report anything, as the next slot
        // shows.
        battery.setMonitoringEnabled(true);
        QCOMPARE(battery.state(), state);
        QCOMPARE(battery.level(), level);
    }

    void batteryReportsNothingWhileNotMonitored() {
        QTemporaryDir root;
        writeTree(root.path(), laptopBattery("Charging", "57"));
        velk::LinuxBattery battery(root.path());
        QVERIFY(!battery.isMonitoringEnabled());
        QCOMPARE(battery.state(), BatteryState::unknown);
        // While monitoring is off, the readers give unknown and -1 although the files say
        // otherwise.
        QCOMPARE(battery.level(), -1.0f);
        battery.setMonitoringEnabled(true);
        QCOMPARE(battery.state(), BatteryState::charging);
    }

    void thermalStateFollowsTheKernelsTripPoints_data() {
        QTest::addColumn<Files>("files");
        QTest::addColumn<std::optional<ThermalState>>("state");

        // An empty optional means no thermal state can be reported.
        const std::optional<ThermalState> unknown;
        QTest::newRow("no thermal zones") << Files{} << unknown;
        QTest::newRow("only a battery without a temperature") << laptopBattery("Charging", "57") << unknown;
        // With no thermal zone, a battery's temp file alone is enough to give a state.
        QTest::newRow("no zone, a battery that reports its temperature")
            << laptopBattery("Charging", "57") + Files{{"sys/class/power_supply/BAT0/temp", "312"}}
            << std::optional(ThermalState::nominal);
        // 42000 m°C is below the lowest trip, the active one at 50000, so the state is nominal.
        QTest::newRow("cool") << zone(0, "acpitz", "42000", acpiTrips)
                              << std::optional(ThermalState::nominal);
        // Reaching the active trip exactly gives fair, so a trip counts at equality.
        QTest::newRow("fan running") << zone(0, "acpitz", "50000", acpiTrips)
                                     << std::optional(ThermalState::fair);
        // 96000 is past the passive trip at 95000, which gives serious.
        QTest::newRow("throttling") << zone(0, "acpitz", "96000", acpiTrips)
                                    << std::optional(ThermalState::serious);
        // Reaching the critical trip at 105000 gives critical.
        QTest::newRow("at the critical trip")
            << zone(0, "acpitz", "105000", acpiTrips) << std::optional(ThermalState::critical);
        // A trip of type "hot" reached also gives critical.
        QTest::newRow("hot trip reached")
            << zone(0, "soc", "90000", {{"trip_point_0_type", "hot"}, {"trip_point_0_temp", "90000"}})
            << std::optional(ThermalState::critical);
        // Without trips, even 99000 is nominal: the state comes from the zone's own trip points,
        // not from a fixed temperature.
        QTest::newRow("hot sensor without trip points")
            << zone(0, "x86_pkg_temp", "99000") << std::optional(ThermalState::nominal);
        // A trip at 0 is ignored. Counted, 60000 would be past a passive trip and give serious.
        QTest::newRow("unused trip point at 0")
            << zone(0, "x86_pkg_temp", "60000",
                    {{"trip_point_0_type", "passive"}, {"trip_point_0_temp", "0"}})
            << std::optional(ThermalState::nominal);
        // An empty temp file cannot be read, and with no other zone no state is reported.
        QTest::newRow("unreadable temperature") << zone(0, "acpitz", "", acpiTrips) << unknown;
        // An unreadable zone is skipped while another zone still gives a state.
        QTest::newRow("one zone unreadable, another read")
            << zone(0, "acpitz", "", acpiTrips) + zone(1, "x86_pkg_temp", "60000")
            << std::optional(ThermalState::nominal);
        // The worst zone decides: zone 2 is past the passive trip, while zones 0 and 1 are
        // nominal.
        QTest::newRow("several zones: the worst counts")
            << zone(0, "acpitz", "55000", acpiTrips) + zone(1, "x86_pkg_temp", "60000") +
                   zone(2, "iwlwifi", "97000", acpiTrips)
            << std::optional(ThermalState::serious);
        // Zone 1 has mode "disabled", so its 99000, past the passive trip, is left out.
        QTest::newRow("a disabled zone is left out")
            << zone(0, "acpitz", "45000", acpiTrips) + zone(1, "acpitz", "99000", acpiTrips) +
                   Files{{"sys/class/thermal/thermal_zone1/mode", "disabled"}}
            << std::optional(ThermalState::nominal);
    }
    void thermalStateFollowsTheKernelsTripPoints() {
        QFETCH(Files, files);
        QFETCH(std::optional<ThermalState>, state);
        QTemporaryDir root;
        writeTree(root.path(), files);
        QCOMPARE(std::optional<ThermalState>(velk::LinuxSystemInfo(root.path()).thermalState()), state);
    }

    void thermalZonesAreReadInOrderWithTheirTrips() {
        QTemporaryDir root;
        // Zone 1 is written before zone 0, and a cooling device lies in the same class directory.
        // The result has only the two zones, ordered by name.
        writeTree(root.path(), zone(1, "x86_pkg_temp", "61000") + zone(0, "acpitz", "45000", acpiTrips) +
                                   Files{{"sys/class/thermal/cooling_device0/type", "Processor"}});
        const QList<velk::ThermalZone> zones = velk::readThermalZones(root.path());
        QCOMPARE(zones.size(), 2);
        QCOMPARE(zones[0].name, QStringLiteral("thermal_zone0"));
        QCOMPARE(zones[0].type, QStringLiteral("acpitz"));
        // A zone's temperature is optional and is kept in millidegrees as read.
        QCOMPARE(zones[0].milliCelsius, std::optional<qint64>(45000));
        QCOMPARE(zones[0].trips.size(), 3);
        // The trips keep the order of their indices: trip_point_1 is the passive one at 95000.
        QCOMPARE(zones[0].trips[1].type, QStringLiteral("passive"));
        QCOMPARE(zones[0].trips[1].milliCelsius, 95000);
        QCOMPARE(zones[1].type, QStringLiteral("x86_pkg_temp"));
        QVERIFY(zones[1].trips.isEmpty());
    }

    void memoryIsMemTotalOfMeminfo() {
        QTemporaryDir root;
        writeTree(root.path(), {{"proc/meminfo", "MemTotal:       16303412 kB\nMemFree:         1200000 kB\n"
                                                 "MemAvailable:    9000000 kB"}});
        // MemTotal is given in kB, so 16303412 kB × 1024 = 16694693888 bytes.
        QCOMPARE(velk::LinuxSystemInfo(root.path()).physicalMemory(), quint64(16303412) * 1024);

        QTemporaryDir empty;
        // With no meminfo under the root, the memory size is 0.
        QCOMPARE(velk::LinuxSystemInfo(empty.path()).physicalMemory(), quint64(0));
    }

    void modelIsTheKindOfMachine_data() {
        QTest::addColumn<QString>("chassisType");
        QTest::addColumn<QString>("model");
        // Each row gives the content of the chassis_type file and the model expected for it.
        QTest::newRow("laptop") << "9"
                                << "Laptop";
        QTest::newRow("notebook") << "10"
                                  << "Laptop";
        QTest::newRow("desktop") << "3"
                                 << "Desktop";
        QTest::newRow("rack server") << "23"
                                     << "Server";
        QTest::newRow("tablet") << "30"
                                << "Tablet";
        QTest::newRow("unknown chassis") << "2"
                                         << "Computer";
        // A null string means the chassis_type file is not written at all, which gives the
        // fallback "Computer", as for an unlisted type.
        QTest::newRow("no firmware table") << QString() << "Computer";
    }
    void modelIsTheKindOfMachine() {
        QFETCH(QString, chassisType);
        QFETCH(QString, model);
        QTemporaryDir root;
        if (!chassisType.isNull())
            writeTree(root.path(), {{"sys/class/dmi/id/chassis_type", chassisType}});
        QCOMPARE(velk::LinuxSystemInfo(root.path()).model(), model);
    }

    void homeVolumeIsReadWithStatvfs() {
        QTemporaryDir home;
        // The home directory given here is the one statvfs is asked about.
        const velk::LinuxStorage storage(home.path() + "/tmp", home.path());
        const auto volume = storage.homeVolumeCapacity();
        QVERIFY(volume);
        // value_or(0) > 0 checks that the total is both present and positive.
        QVERIFY(volume->totalCapacity.value_or(0) > 0);
        QVERIFY(volume->availableCapacityForImportantUsage);
        // The space available for important use can never exceed the total.
        QVERIFY(*volume->availableCapacityForImportantUsage <= *volume->totalCapacity);

        const velk::LinuxStorage missing(home.path() + "/tmp", home.path() + "/no/such/home");
        // When the home directory does not exist, no volume is reported.
        QVERIFY(!missing.homeVolumeCapacity());
    }

    void screenWithoutADisplayReportsZeros() {
        // The test needs Qt's offscreen platform, under which no screen is found.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        const velk::LinuxScreen screen;
        QVERIFY(!velk::LinuxScreen::hasScreen());
        QCOMPARE(screen.maximumFramesPerSecond(), 0);
        QCOMPARE(screen.nativeBounds(), QSizeF(0, 0));
        QCOMPARE(screen.nativeScale(), 0.0);
        QCOMPARE(screen.displayGamut(), velk::DisplayGamut::unspecified);
    }

    void brightnessIsReadFromThePreferredBacklight_data() {
        QTest::addColumn<Files>("files");
        QTest::addColumn<double>("brightness"); // negative: none
        // Builds one backlight directory under sys/class/backlight with its type, brightness and
        // max_brightness files.
        const auto device = [](const QString& name, const QString& type, const QString& now,
                               const QString& max) {
            const QString dir = "sys/class/backlight/" + name + "/";
            return Files{{dir + "type", type}, {dir + "brightness", now}, {dir + "max_brightness", max}};
        };
        QTest::newRow("no backlight") << Files{} << -1.0;
        // 4800 / 19200 = 0.25.
        QTest::newRow("one raw") << device("intel_backlight", "raw", "4800", "19200") << 0.25;
        // A firmware backlight is preferred over a raw one: 6 / 10 = 0.6 rather than 0.25.
        QTest::newRow("firmware before raw") << device("intel_backlight", "raw", "4800", "19200") +
                                                    device("acpi_video0", "firmware", "6", "10")
                                             << 0.6;
        // When the firmware backlight's brightness cannot be read, the raw one is read instead:
        // 19200 / 19200 = 1.0.
        QTest::newRow("unreadable firmware, raw read")
            << device("acpi_video0", "firmware", "", "10") +
                   device("intel_backlight", "raw", "19200", "19200")
            << 1.0;
        // A maximum of 0 gives no brightness rather than a division by zero.
        QTest::newRow("zero maximum") << device("panel", "raw", "0", "0") << -1.0;
        // A brightness above its maximum gives 12 / 10, held at 1.0.
        QTest::newRow("above maximum") << device("panel", "raw", "12", "10") << 1.0;
    }
    void brightnessIsReadFromThePreferredBacklight() {
        QFETCH(Files, files);
        QFETCH(double, brightness);
        QTemporaryDir root;
        writeTree(root.path(), files);
        const velk::LinuxScreen screen(root.path());
        // A negative value in the column means the test expects std::nullopt.
        if (brightness < 0)
            QCOMPARE(screen.brightness(), std::nullopt);
        else
            QCOMPARE(screen.brightness(), std::optional<double>(brightness));
    }

    void nativePixelSizeIsInTheNaturalOrientation_data() {
        QTest::addColumn<QSizeF>("logical");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("rotated");
        QTest::addColumn<QSizeF>("pixels");
        // 390 × 3 = 1170 and 844 × 3 = 2532.
        QTest::newRow("phone upright") << QSizeF(390, 844) << 3.0 << false << QSizeF(1170, 2532);
        // When rotated, the width and height are swapped back: 844 × 390 logical is 2532 × 1170
        // pixels, reported as 1170 × 2532.
        QTest::newRow("phone turned") << QSizeF(844, 390) << 3.0 << true << QSizeF(1170, 2532);
        QTest::newRow("monitor") << QSizeF(1920, 1080) << 1.0 << false << QSizeF(1920, 1080);
        // 1280 × 1.5 = 1920 and 800 × 1.5 = 1200.
        QTest::newRow("fractional scale") << QSizeF(1280, 800) << 1.5 << false << QSizeF(1920, 1200);
    }
    void nativePixelSizeIsInTheNaturalOrientation() {
        QFETCH(QSizeF, logical);
        QFETCH(double, ratio);
        QFETCH(bool, rotated);
        QFETCH(QSizeF, pixels);
        QCOMPARE(velk::nativePixelSize(logical, ratio, rotated), pixels);
    }

    void bluetoothStateFromAdapterAndBlueZ_data() {
        // served, poweredOff and listed are passed to bluetoothStateFor in that order. An expected
        // state of -1 stands for no value.
        QTest::addColumn<bool>("served");
        QTest::addColumn<bool>("poweredOff");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("state"); // -1: nothing reported
        QTest::newRow("adapter on") << true << false << true << int(velk::BluetoothState::poweredOn);
        QTest::newRow("adapter off") << true << true << true << int(velk::BluetoothState::poweredOff);
        // With nothing served and no adapter listed, Bluetooth is unsupported.
        QTest::newRow("no adapter at all")
            << false << true << false << int(velk::BluetoothState::unsupported);
        // An adapter that is listed but not served gives no state at all, rather than unsupported.
        QTest::newRow("adapter without BlueZ") << false << true << true << -1;
    }
    void bluetoothStateFromAdapterAndBlueZ() {
        QFETCH(bool, served);
        QFETCH(bool, poweredOff);
        QFETCH(bool, listed);
        QFETCH(int, state);
        const std::optional<velk::BluetoothState> reported =
            velk::bluetoothStateFor(served, poweredOff, listed);
        // Maps an empty result to -1 so it can be compared with the int column.
        QCOMPARE(reported ? int(*reported) : -1, state);
    }

    void bluetoothAdaptersAreListedBySysfs() {
        QTemporaryDir root;
        // With no sys/class/bluetooth directory, no adapter is listed.
        QVERIFY(!velk::bluetoothAdapterListed(root.path()));
        QVERIFY(QDir(root.path()).mkpath("sys/class/bluetooth"));
        // An empty bluetooth class directory lists no adapter either.
        QVERIFY(!velk::bluetoothAdapterListed(root.path()));
        // The kernel lists each adapter as a link to its device.
        QVERIFY(QDir(root.path()).mkpath("sys/devices/hci0"));
        // QFile::link makes a symbolic link, the way the kernel lists each adapter. One entry is
        // enough for the adapter to count as listed.
        QVERIFY(QFile::link(root.filePath("sys/devices/hci0"), root.filePath("sys/class/bluetooth/hci0")));
        QVERIFY(velk::bluetoothAdapterListed(root.path()));
    }
};

VELK_TEST_MAIN(TestLinuxReaders)
#include "TestLinuxReaders.moc"
