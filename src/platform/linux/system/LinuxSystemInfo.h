#pragma once

#include "platform/SystemInfo.h"

namespace velk {

// The identity, memory and temperature of this machine. Files are read below `root` ("/" on the
// machine itself; a test points it at a tree of its own).
class LinuxSystemInfo final : public SystemInfo {
public:
    explicit LinuxSystemInfo(QString root = QStringLiteral("/"));

    QString machineIdentifier() const override;
    // The kind of machine from its firmware's chassis type ("Laptop", "Desktop", ...), or
    // "Computer" when the firmware does not say.
    QString model() const override;
    QString systemName() const override;
    QString systemVersion() const override;
    std::optional<QString> appShortVersion() const override;
    // MemTotal of /proc/meminfo.
    quint64 physicalMemory() const override;
    // See LinuxThermal.h for how the thermal zones give the four levels.
    std::optional<ThermalState> thermalState() const override;

private:
    QString m_root;
};

// The generic kind of machine for an SMBIOS chassis type code; none for a code that names none.
std::optional<QString> modelForChassisType(qint64 chassisType);

} // namespace velk
