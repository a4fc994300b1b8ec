#include "LinuxPlatform.h"

#include "LinuxBattery.h"
#include "LinuxClock.h"
#include "LinuxKeyValueStore.h"
#include "LinuxScreen.h"
#include "LinuxScanners.h"
#include "LinuxStorage.h"
#include "LinuxSystemInfo.h"

namespace velk {

Platform makeLinuxPlatform() {
    Platform platform;
    platform.clock = std::make_unique<LinuxClock>();
    platform.settings = std::make_unique<LinuxKeyValueStore>(LinuxKeyValueStore::defaultFilePath());
    platform.system = std::make_unique<LinuxSystemInfo>();
    platform.storage = std::make_unique<LinuxStorage>();
    platform.battery = std::make_unique<LinuxBattery>();
    platform.screen = std::make_unique<LinuxScreen>();
    platform.scanners = std::make_unique<LinuxScanners>();
    return platform;
}

} // namespace velk
