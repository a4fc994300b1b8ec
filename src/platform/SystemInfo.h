#pragma once

#include <QString>
#include <optional>

namespace velk {

// The system's judgement of how hot the device runs, in four levels: nominal, slightly raised
// (fair), high enough that the system slows itself down (serious), and critical.
enum class ThermalState : int { nominal = 0, fair = 1, serious = 2, critical = 3 };

// What the system tells about the device and the app itself.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    // The hardware model identifier, as the system's `uname` reports the machine.
    virtual QString machineIdentifier() const = 0;
    // The generic kind of device ("iPhone" on a phone), not a particular model.
    virtual QString model() const = 0;
    virtual QString systemName() const = 0;
    virtual QString systemVersion() const = 0;
    // The app's short version text; none when the build carries no version.
    virtual std::optional<QString> appShortVersion() const = 0;

    // The memory of the device in bytes; 0 when the system does not say.
    virtual quint64 physicalMemory() const = 0;
    // None when nothing on the device reports a temperature: no state can be judged.
    virtual std::optional<ThermalState> thermalState() const = 0;
};

} // namespace velk
