#include "LinuxPlatform.h"

#include "LinuxClock.h"
#include "LinuxKeyValueStore.h"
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
    platform.scanners = std::make_unique<LinuxScanners>();
    return platform;
}

} // namespace velk
