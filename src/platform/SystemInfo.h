#pragma once

#include <QString>

#include <optional>

namespace velk {

// What the system tells about the device and the app itself.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    // The hardware model identifier, as the system's `uname` reports the machine.
    virtual QString machineIdentifier() const = 0;
    virtual QString systemName() const = 0;
    virtual QString systemVersion() const = 0;
    // The app's short version text; none when the build carries no version.
    virtual std::optional<QString> appShortVersion() const = 0;
};

} // namespace velk
