/*
 * Reads every entry under /sys/class/power_supply below a root into PowerSupply records, then
 * derives one level and one state over the system's batteries. The level is a mean of each
 * battery's charge fraction. The state comes from each battery's status text, with the external
 * supplies' online flags used when that status is none of the four known ones. LinuxBattery
 * rereads sysfs at every query.
 */
#include "platform/linux/system/LinuxBattery.h"

#include "platform/linux/common/SysfsFile.h"

#include <QDir>
#include <algorithm>

namespace velk {

namespace {

// An attribute that readIntegerAttribute cannot give is none, and any nonzero value is true.
std::optional<bool> readFlag(const QString& path) {
    const std::optional<qint64> value = readIntegerAttribute(path);
    if (!value)
        return std::nullopt;
    return *value != 0;
}

// Prefers capacity in percent, then the energy ratio, then the charge ratio. For example, a
// capacity of 85 gives 0.85, and energy_now above energy_full is clamped to 1.
std::optional<float> fractionOf(const PowerSupply& battery) {
    if (battery.capacity)
        return std::clamp(float(*battery.capacity) / 100.0f, 0.0f, 1.0f);
    if (battery.energyNow && battery.energyFull && *battery.energyFull > 0)
        return std::clamp(float(*battery.energyNow) / float(*battery.energyFull), 0.0f, 1.0f);
    if (battery.chargeNow && battery.chargeFull && *battery.chargeFull > 0)
        return std::clamp(float(*battery.chargeNow) / float(*battery.chargeFull), 0.0f, 1.0f);
    return std::nullopt;
}

bool isExternalSupply(const PowerSupply& supply) {
    // A non-battery entry counts as an external supply only when it reports an online attribute;
    // entries without one are ignored.
    return supply.type != QLatin1String("Battery") && supply.online.has_value();
}

// Power comes in when any external supply says so; none when no supply tells.
std::optional<bool> externalPowerOnline(const QList<PowerSupply>& supplies) {
    std::optional<bool> online;
    for (const PowerSupply& supply : supplies) {
        if (isExternalSupply(supply))
            online = online.value_or(false) || *supply.online;
    }
    return online;
}

BatteryState pluggedInState(const PowerSupply& battery) {
    const std::optional<float> fraction = fractionOf(battery);
    // A battery that is plugged in but not charging is full only at a fraction of 1. Otherwise it
    // is charging, which also holds when no fraction can be read.
    return fraction && *fraction >= 1.0f ? BatteryState::full : BatteryState::charging;
}

BatteryState stateOf(const PowerSupply& battery, std::optional<bool> externalPower) {
    if (battery.status == QLatin1String("Charging"))
        return BatteryState::charging;
    if (battery.status == QLatin1String("Discharging"))
        return BatteryState::unplugged;
    if (battery.status == QLatin1String("Full"))
        return BatteryState::full;
    if (battery.status == QLatin1String("Not charging"))
        return pluggedInState(battery);
    // For any other status, empty included, the state falls back on the external supplies. When
    // none of them report, the state is unknown.
    if (externalPower)
        return *externalPower ? pluggedInState(battery) : BatteryState::unplugged;
    return BatteryState::unknown;
}

} // namespace

QList<PowerSupply> readPowerSupplies(const QString& root) {
    const QDir directory(root + QStringLiteral("/sys/class/power_supply"));
    QList<PowerSupply> supplies;
    const QStringList names = directory.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = directory.filePath(name) + QLatin1Char('/');
        PowerSupply supply;
        supply.name = name;
        // A missing text attribute becomes an empty string and a missing number becomes none.
        // Every directory is kept, whatever its type.
        supply.type = readAttribute(path + QStringLiteral("type")).value_or(QString());
        supply.scope = readAttribute(path + QStringLiteral("scope")).value_or(QString());
        supply.status = readAttribute(path + QStringLiteral("status")).value_or(QString());
        supply.present = readFlag(path + QStringLiteral("present"));
        supply.online = readFlag(path + QStringLiteral("online"));
        supply.capacity = readIntegerAttribute(path + QStringLiteral("capacity"));
        supply.energyNow = readIntegerAttribute(path + QStringLiteral("energy_now"));
        supply.energyFull = readIntegerAttribute(path + QStringLiteral("energy_full"));
        supply.chargeNow = readIntegerAttribute(path + QStringLiteral("charge_now"));
        supply.chargeFull = readIntegerAttribute(path + QStringLiteral("charge_full"));
        supply.temperature = readIntegerAttribute(path + QStringLiteral("temp"));
        supplies.append(supply);
    }
    return supplies;
}

bool isSystemBattery(const PowerSupply& supply) {
    // A battery whose scope is Device, compared case-insensitively, is left out. One without a
    // present file counts as present.
    return supply.type == QLatin1String("Battery") &&
           supply.scope.compare(QLatin1String("Device"), Qt::CaseInsensitive) != 0 &&
           supply.present.value_or(true);
}

float batteryLevelOf(const QList<PowerSupply>& supplies) {
    QList<PowerSupply> batteries;
    std::copy_if(supplies.begin(), supplies.end(), std::back_inserter(batteries), isSystemBattery);
    // Weights by energy_full only when every system battery has a positive one. For example, 50
    // units full at 1.0 and 10 units at 0.5 give (50 + 5) / 60 ≈ 0.92, where equal weights would
    // give 0.75.
    const bool weighByEnergy =
        !batteries.isEmpty() && std::all_of(batteries.begin(), batteries.end(), [](const PowerSupply& b) {
            return b.energyFull && *b.energyFull > 0;
        });
    double sum = 0;
    double weights = 0;
    for (const PowerSupply& battery : batteries) {
        const std::optional<float> fraction = fractionOf(battery);
        if (!fraction)
            continue;
        const double weight = weighByEnergy ? double(*battery.energyFull) : 1.0;
        sum += *fraction * weight;
        weights += weight;
    }
    // The result is -1 when no system battery yields a fraction.
    if (weights <= 0)
        return -1.0f;
    return float(sum / weights);
}

BatteryState batteryStateOf(const QList<PowerSupply>& supplies) {
    const std::optional<bool> externalPower = externalPowerOnline(supplies);
    bool any = false;
    bool allFull = true;
    bool anyUnplugged = false;
    for (const PowerSupply& supply : supplies) {
        if (!isSystemBattery(supply))
            continue;
        any = true;
        const BatteryState state = stateOf(supply, externalPower);
        // Any charging battery decides the whole state. Otherwise one unplugged battery makes it
        // unplugged, and full needs every battery to be full.
        if (state == BatteryState::charging)
            return BatteryState::charging;
        anyUnplugged = anyUnplugged || state == BatteryState::unplugged;
        allFull = allFull && state == BatteryState::full;
    }
    if (!any)
        return BatteryState::unknown;
    if (anyUnplugged)
        return BatteryState::unplugged;
    return allFull ? BatteryState::full : BatteryState::unknown;
}

LinuxBattery::LinuxBattery(QString root)
    : m_root(std::move(root)) {}

BatteryState LinuxBattery::state() const {
    // Without monitoring, nothing is read and the state stays unknown.
    if (!m_monitoring)
        return BatteryState::unknown;
    return batteryStateOf(readPowerSupplies(m_root));
}

float LinuxBattery::level() const {
    if (!m_monitoring)
        return -1.0f;
    return batteryLevelOf(readPowerSupplies(m_root));
}

} // namespace velk
