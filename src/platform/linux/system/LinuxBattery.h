#pragma once

#include "platform/Battery.h"

#include <QList>
#include <QString>
#include <optional>

namespace velk {

// One power supply under /sys/class/power_supply, as read.
struct PowerSupply {
    QString name;   // "BAT0", "AC", ...
    QString type;   // "Battery", "Mains", "USB", ...
    QString scope;  // "Device" for the battery of a mouse or headset; empty for the machine's own
    QString status; // "Charging", "Discharging", "Not charging", "Full", "Unknown"; empty when absent
    std::optional<bool> present;
    std::optional<bool> online;                  // external supplies: whether power comes in
    std::optional<qint64> capacity;              // percent
    std::optional<qint64> energyNow, energyFull; // µWh
    std::optional<qint64> chargeNow, chargeFull; // µAh
    std::optional<qint64> temperature;           // tenths of a degree Celsius
};

// The power supplies below `root` (root + "/sys/class/power_supply"), in name order.
QList<PowerSupply> readPowerSupplies(const QString& root);

// Whether a supply is a battery of this machine (not of a connected device), present in its slot.
bool isSystemBattery(const PowerSupply& supply);

// The charge of the machine's batteries from 0 to 1, weighted by their full energy when every
// battery reports one; negative without any battery that reports its charge.
float batteryLevelOf(const QList<PowerSupply>& supplies);

// The state in the phone's terms, where charging and full mean "on external power":
//   "Charging" -> charging; "Discharging" -> unplugged; "Full" -> full;
//   "Not charging" (power in, charge held, e.g. by a charge limit) -> full at 100 %, else charging;
//   no status, or "Unknown" -> decided by the external supplies' online flags when there are any.
// No battery gives unknown.
BatteryState batteryStateOf(const QList<PowerSupply>& supplies);

// The machine's batteries read from sysfs below `root` each time they are asked for, while
// monitoring is on.
class LinuxBattery final : public Battery {
public:
    explicit LinuxBattery(QString root = QStringLiteral("/"));

    void setMonitoringEnabled(bool enabled) override { m_monitoring = enabled; }
    bool isMonitoringEnabled() const override { return m_monitoring; }
    BatteryState state() const override;
    float level() const override;

private:
    QString m_root;
    bool m_monitoring = false;
};

} // namespace velk
