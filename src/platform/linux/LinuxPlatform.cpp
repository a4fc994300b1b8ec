#include "LinuxPlatform.h"

#include "LinuxBattery.h"
#include "LinuxClock.h"
#include "LinuxIdleTimer.h"
#include "LinuxKeyValueStore.h"
#include "LinuxScreen.h"
#include "LinuxScanners.h"
#include "LinuxMemoryStatus.h"
#include "LinuxNetworkPath.h"
#include "LinuxStorage.h"
#include "LinuxSystemInfo.h"
#include "LinuxTelephony.h"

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
    platform.memory = std::make_unique<LinuxMemoryStatus>();
    platform.networkPath = std::make_unique<LinuxNetworkPath>();
    platform.telephony = std::make_unique<LinuxTelephony>();
    platform.idleTimer = std::make_unique<LinuxIdleTimer>();
    return platform;
}

} // namespace velk
