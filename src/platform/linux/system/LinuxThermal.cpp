/*
 * Reads the kernel's thermal zones and ranks each one by the trip points it has reached.
 * readThermalZones lists the thermal_zone* directories in name order, skips disabled zones, and
 * collects each zone's type, temperature and trips, the trips through readTrips.
 * thermalStateOf(zone) takes the most severe trip reached, and the list overload takes the worst
 * state over the zones that have a temperature.
 */
#include "platform/linux/system/LinuxThermal.h"

#include "platform/linux/common/SysfsFile.h"

#include <QDir>
#include <algorithm>

namespace velk {

namespace {

QList<ThermalTrip> readTrips(const QString& zonePath) {
    QList<ThermalTrip> trips;
    // The first index whose type file is missing ends the scan, so any trip point after a gap in
    // the numbering is never read.
    for (int index = 0;; ++index) {
        const QString prefix = zonePath + QStringLiteral("/trip_point_") + QString::number(index);
        const std::optional<QString> type = readAttribute(prefix + QStringLiteral("_type"));
        if (!type)
            break;
        const std::optional<qint64> temperature = readIntegerAttribute(prefix + QStringLiteral("_temp"));
        // Drivers mark unused trip points with 0 or a negative temperature.
        if (temperature && *temperature > 0)
            trips.append({*type, *temperature});
    }
    return trips;
}

// Returns the rank as an int so that thermalStateOf can compare ranks with std::max; an unknown
// trip type ranks as nominal.
int severity(const QString& tripType) {
    if (tripType == QLatin1String("critical") || tripType == QLatin1String("hot"))
        return int(ThermalState::critical);
    if (tripType == QLatin1String("passive"))
        return int(ThermalState::serious);
    if (tripType == QLatin1String("active"))
        return int(ThermalState::fair);
    return int(ThermalState::nominal);
}

} // namespace

QList<ThermalZone> readThermalZones(const QString& root) {
    const QDir directory(root + QStringLiteral("/sys/class/thermal"));
    QList<ThermalZone> zones;
    const QStringList names =
        directory.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = directory.filePath(name);
        // A zone without a mode file reads as none and is kept.
        if (readAttribute(path + QStringLiteral("/mode")) == QStringLiteral("disabled"))
            continue;
        ThermalZone zone;
        zone.name = name;
        zone.type = readAttribute(path + QStringLiteral("/type")).value_or(QString());
        // The temperature stays none when the file is missing or not a number; the list overload
        // then ignores the zone.
        zone.milliCelsius = readIntegerAttribute(path + QStringLiteral("/temp"));
        zone.trips = readTrips(path);
        zones.append(zone);
    }
    return zones;
}

ThermalState thermalStateOf(const ThermalZone& zone) {
    if (!zone.milliCelsius)
        return ThermalState::nominal;
    int state = int(ThermalState::nominal);
    for (const ThermalTrip& trip : zone.trips) {
        // A trip counts as reached at or above its temperature. Example: 85000 with an active trip
        // at 70000 and a passive one at 90000 gives fair.
        if (*zone.milliCelsius >= trip.milliCelsius)
            state = std::max(state, severity(trip.type));
    }
    return ThermalState(state);
}

std::optional<ThermalState> thermalStateOf(const QList<ThermalZone>& zones) {
    std::optional<int> state;
    for (const ThermalZone& zone : zones) {
        // Zones without a temperature neither raise the state nor count as reporting one.
        if (zone.milliCelsius)
            state = std::max(state.value_or(0), int(thermalStateOf(zone)));
    }
    if (!state)
        return std::nullopt;
    return ThermalState(*state);
}

} // namespace velk
