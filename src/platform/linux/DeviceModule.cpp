#include "platform/linux/DeviceModule.h"

#include "platform/ModuleEntry.h"
#include "ui/StartRefusal.h"

#include <cstdlib>
#include <utility>

namespace velk {

namespace {

using MakeServices = DeviceServices* (*)();

struct Entry {
    MakeServices make = nullptr;
    QString error; // why it is null
};

const Entry& moduleEntry() {
    static const Entry entry = [] {
        Entry loaded;
        loaded.make = reinterpret_cast<MakeServices>(
            resolveModuleEntry(QStringLiteral(VELK_DEVICE_MODULE), "velkMakeDeviceServices", &loaded.error));
        return loaded;
    }();
    return entry;
}

} // namespace

void loadDeviceModule() {
    moduleEntry();
}

std::unique_ptr<DeviceServices> makeModuleDeviceServices() {
    const Entry& entry = moduleEntry();
    if (!entry.make) {
        // Told once: a call made while the alert is up ends the app at once.
        static bool told = false;
        if (!std::exchange(told, true))
            tellRefusal(
                QStringLiteral("VELK Diagnostics cannot load its device module (%1).").arg(entry.error));
        std::_Exit(EXIT_FAILURE);
    }
    return std::unique_ptr<DeviceServices>(entry.make());
}

} // namespace velk
