#pragma once

#include "platform/SystemInfo.h"

#include <QList>
#include <QString>
#include <optional>

namespace velk {

// One trip point of a thermal zone: a temperature at which the kernel acts.
struct ThermalTrip {
    QString type; // "active" (a fan starts), "passive" (the kernel throttles), "hot", "critical"
    qint64 milliCelsius = 0;
};

// One thermal zone under /sys/class/thermal, as read.
struct ThermalZone {
    QString name; // "thermal_zone0"
    QString type; // "acpitz", "x86_pkg_temp", ...
    std::optional<qint64> milliCelsius;
    QList<ThermalTrip> trips;
};

// The thermal zones below `root` (root + "/sys/class/thermal"), in name order. Disabled zones and
// trip points without a temperature above 0 are left out.
QList<ThermalZone> readThermalZones(const QString& root);

// The four-level state of one zone, judged only by the kernel's own trip points, never by a
// temperature limit of ours:
//   a hot or critical trip reached -> critical (the kernel is about to shut the machine down),
//   a passive trip reached          -> serious  (the kernel slows the processor down),
//   an active trip reached          -> fair     (a fan runs to cool it),
//   none reached, or no temperature -> nominal.
ThermalState thermalStateOf(const ThermalZone& zone);

// The worst state over all zones; none when no zone reports a temperature (no zone at all, or
// only unreadable ones), since then nothing tells how hot the machine runs.
std::optional<ThermalState> thermalStateOf(const QList<ThermalZone>& zones);

} // namespace velk
