#include "platform/linux/DeviceModule.h"

#include "platform/ModuleEntry.h"

#include <cstdio>
#include <cstdlib>

namespace velk {

namespace {

using MakeServices = DeviceServices* (*)();

MakeServices moduleEntry() {
    static const MakeServices entry = [] {
        QString error;
        const auto entry = reinterpret_cast<MakeServices>(
            resolveModuleEntry(QStringLiteral(VELK_DEVICE_MODULE), "velkMakeDeviceServices", &error));
        if (!entry) {
            std::fprintf(stderr, "VELK Diagnostics cannot load its device module (%s).\n",
                         error.toLocal8Bit().constData());
            std::_Exit(EXIT_FAILURE);
        }
        return entry;
    }();
    return entry;
}

} // namespace

void loadDeviceModule() {
    moduleEntry();
}

std::unique_ptr<DeviceServices> makeModuleDeviceServices() {
    return std::unique_ptr<DeviceServices>(moduleEntry()());
}

} // namespace velk
