#include "LinuxPlatform.h"

#include "LazyDevices.h"
#include "LinuxBattery.h"
#include "LinuxBiometrics.h"
#include "LinuxBrightness.h"
#include "LinuxCallsAndMessages.h"
#include "LinuxClock.h"
#include "LinuxDeviceSensors.h"
#include "LinuxFileSystem.h"
#include "LinuxHaptics.h"
#include "LinuxIdleTimer.h"
#include "LinuxKeyValueStore.h"
#include "LinuxMemoryStatus.h"
#include "LinuxMotion.h"
#include "LinuxNetworkPath.h"
#include "LinuxScreen.h"
#include "LinuxStorage.h"
#include "LinuxSystemInfo.h"
#include "LinuxTelephony.h"

namespace velk {

Platform makeLinuxPlatform() {
    Platform platform;
    // The services of the device module, made once the first window is up (or when first used).
    std::shared_ptr<LazyDevices> devices = LazyDevices::fromModule();
    devices->makeAfterFirstPaint();
    platform.clock = std::make_unique<LinuxClock>();
    platform.settings = std::make_unique<LinuxKeyValueStore>(LinuxKeyValueStore::defaultFilePath());
    platform.system = std::make_unique<LinuxSystemInfo>();
    platform.storage = std::make_unique<LinuxStorage>();
    platform.battery = std::make_unique<LinuxBattery>();
    platform.screen = std::make_unique<LinuxScreen>();
    platform.brightness = std::make_unique<LinuxBrightness>(*platform.clock);
    platform.scanners = std::make_unique<LazyScanners>(devices);
    platform.memory = std::make_unique<LinuxMemoryStatus>();
    platform.networkPath = std::make_unique<LinuxNetworkPath>();
    platform.telephony = std::make_unique<LinuxTelephony>(QDBusConnection::systemBus());
    platform.idleTimer = std::make_unique<LinuxIdleTimer>([] { return QDBusConnection::sessionBus(); });
    platform.bluetooth = std::make_unique<LazyBluetooth>(devices);
    platform.location = std::make_unique<LazyLocation>(devices);
    platform.nfc = std::make_unique<LazyNfc>(devices);
    platform.biometrics = std::make_unique<LinuxBiometrics>(QDBusConnection::systemBus(), *platform.clock);
    platform.fileSystem = std::make_unique<LinuxFileSystem>();
    platform.camera = std::make_unique<LazyCameraBackend>(devices);
    platform.session = std::make_unique<LazySession>(devices);
    platform.motion = std::make_unique<LinuxMotion>(*platform.clock);
    platform.routePicker = std::make_unique<LazyAudioRoutePicker>(devices);
    platform.audio = std::make_unique<LazyAudioSession>(devices);
    platform.callsAndMessages = std::make_unique<LinuxCallsAndMessages>(QDBusConnection::systemBus());
    platform.deviceSensors = std::make_unique<LinuxDeviceSensors>(QDBusConnection::systemBus());
    platform.haptics = std::make_unique<LinuxHaptics>();
    return platform;
}

} // namespace velk
