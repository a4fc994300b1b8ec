#include "LinuxPlatform.h"

#include "LinuxClock.h"
#include "LinuxKeyValueStore.h"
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
    platform.memory = std::make_unique<LinuxMemoryStatus>();
    platform.networkPath = std::make_unique<LinuxNetworkPath>();
    platform.telephony = std::make_unique<LinuxTelephony>();
    return platform;
}

} // namespace velk
