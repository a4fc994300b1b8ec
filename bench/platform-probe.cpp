// Prints what the Linux platform readers report on this machine: identity, memory, temperature,
// battery, screen and storage. Run it by hand; it judges nothing.
//
//     build/default/bench/platform-probe [ROOT]
//
// ROOT (default "/") is where the sysfs and procfs files are read, as the readers do in tests.

#include "platform/linux/display/LinuxScreen.h"
#include "platform/linux/storage/LinuxStorage.h"
#include "platform/linux/system/LinuxBattery.h"
#include "platform/linux/system/LinuxSystemInfo.h"
#include "platform/linux/system/LinuxThermal.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>
#include <optional>

namespace {

// One stream serves every print function below; main flushes it once everything is printed.
QTextStream out(stdout);

// An absent value prints as "none" rather than as a number, so a reading that failed is not
// mistaken for a zero.
template <typename T> QString orNone(const std::optional<T>& value) {
    return value ? QString::number(*value) : QStringLiteral("none");
}

QString text(velk::ThermalState state) {
    // The list is indexed by the state's integer value, so its order must follow the enumeration's
    // order; the same holds for the two lists below.
    static const char* const names[] = {"nominal", "fair", "serious", "critical"};
    return QString::fromLatin1(names[int(state)]);
}

QString text(velk::BatteryState state) {
    static const char* const names[] = {"unknown", "unplugged", "charging", "full"};
    return QString::fromLatin1(names[int(state)]);
}

QString text(velk::DisplayGamut gamut) {
    static const char* const names[] = {"unspecified", "sRGB", "P3"};
    return QString::fromLatin1(names[int(gamut)]);
}

void printSystem(const QString& root) {
    const velk::LinuxSystemInfo system(root);
    out << "system\n";
    out << "  machine identifier: " << system.machineIdentifier() << '\n';
    out << "  model:              " << system.model() << '\n';
    out << "  system:             " << system.systemName() << ' ' << system.systemVersion() << '\n';
    out << "  physical memory:    " << system.physicalMemory() << " bytes\n";
    const std::optional<velk::ThermalState> thermal = system.thermalState();
    out << "  thermal state:      " << (thermal ? text(*thermal) : QStringLiteral("unknown")) << '\n';
    // The zones are read apart from the overall thermal state above, and each zone's own state is
    // then derived from its reading by thermalStateOf.
    const QList<velk::ThermalZone> zones = velk::readThermalZones(root);
    if (zones.isEmpty())
        out << "  thermal zones:      none\n";
    for (const velk::ThermalZone& zone : zones) {
        out << "  " << zone.name << " (" << zone.type << "): " << orNone(zone.milliCelsius) << " m°C -> "
            << text(velk::thermalStateOf(zone)) << '\n';
        // Trip points are printed under their zone as read, with no check against the zone's
        // temperature.
        for (const velk::ThermalTrip& trip : zone.trips)
            out << "    trip " << trip.type << " at " << trip.milliCelsius << " m°C\n";
    }
}

void printBattery(const QString& root) {
    velk::LinuxBattery battery(root);
    // Monitoring is switched on before state and level are read from this reader.
    battery.setMonitoringEnabled(true);
    out << "battery\n";
    out << "  state: " << text(battery.state()) << '\n';
    out << "  level: " << battery.level() << '\n';
    // Every power supply found under ROOT is listed, not only batteries; isSystemBattery marks the
    // one taken as the machine's own.
    const QList<velk::PowerSupply> supplies = velk::readPowerSupplies(root);
    if (supplies.isEmpty())
        out << "  power supplies: none\n";
    for (const velk::PowerSupply& supply : supplies) {
        // online is optional, so it prints as one of three: "1", "0" or "none" when the supply
        // does not report it.
        out << "  " << supply.name << ": type " << supply.type << ", status "
            << (supply.status.isEmpty() ? QStringLiteral("none") : supply.status) << ", online "
            << (supply.online ? (*supply.online ? "1" : "0") : "none") << ", capacity "
            << orNone(supply.capacity) << (velk::isSystemBattery(supply) ? ", the machine's battery" : "")
            << '\n';
    }
}

void printScreen() {
    const velk::LinuxScreen screen;
    out << "screen (Qt platform " << QGuiApplication::platformName() << ")\n";
    // The lines below are printed even when there is no screen, showing what the reader returns in
    // that case.
    if (!velk::LinuxScreen::hasScreen())
        out << "  no screen\n";
    out << "  maximum frames per second: " << screen.maximumFramesPerSecond() << '\n';
    out << "  native bounds:             " << screen.nativeBounds().width() << " x "
        << screen.nativeBounds().height() << " px\n";
    out << "  native scale:              " << screen.nativeScale() << '\n';
    out << "  gamut:                     " << text(screen.displayGamut()) << '\n';
}

void printStorage() {
    const velk::LinuxStorage storage;
    out << "storage\n";
    out << "  home directory: " << QDir::homePath() << '\n';
    const std::optional<velk::VolumeCapacity> volume = storage.homeVolumeCapacity();
    // A failed query ends the section here, so no totals are printed for it.
    if (!volume) {
        out << "  home volume: query failed\n";
        return;
    }
    out << "  home volume total:     " << orNone(volume->totalCapacity) << " bytes\n";
    out << "  home volume available: " << orNone(volume->availableCapacityForImportantUsage) << " bytes\n";
}

} // namespace

int main(int argc, char* argv[]) {
    // Without a display the screen is read as absent rather than Qt giving up.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    // The first argument, when given, becomes ROOT; any further arguments are ignored.
    const QString root = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("/");
    // Only the system and battery readers take ROOT; the screen and storage sections always read
    // the running machine.
    printSystem(root);
    printBattery(root);
    printScreen();
    printStorage();
    // Flushed here so that all the buffered output is written before main returns.
    out.flush();
    return 0;
}
