/*
 * Builds the Linux Platform by filling each service slot. Most slots get direct Linux
 * implementations. The device-module services are wrapped in lazy objects that all share one
 * LazyDevices.
 */
#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/LazyDevices.h"
#include "platform/linux/biometrics/LinuxBiometrics.h"
#include "platform/linux/display/LinuxBrightness.h"
#include "platform/linux/display/LinuxScreen.h"
#include "platform/linux/modem/LinuxCallsAndMessages.h"
#include "platform/linux/modem/LinuxTelephony.h"
#include "platform/linux/sensors/LinuxDeviceSensors.h"
#include "platform/linux/sensors/LinuxHaptics.h"
#include "platform/linux/sensors/LinuxMotion.h"
#include "platform/linux/storage/LinuxFileSystem.h"
#include "platform/linux/storage/LinuxKeyValueStore.h"
#include "platform/linux/storage/LinuxStorage.h"
#include "platform/linux/system/LinuxBattery.h"
#include "platform/linux/system/LinuxClock.h"
#include "platform/linux/system/LinuxIdleTimer.h"
#include "platform/linux/system/LinuxMemoryStatus.h"
#include "platform/linux/system/LinuxNetworkPath.h"
#include "platform/linux/system/LinuxSystemInfo.h"

namespace velk {

Platform makeLinuxPlatform() {
    Platform platform;
    // The services of the device module, made once the first window is up (or when first used).
    std::shared_ptr<LazyDevices> devices = LazyDevices::fromModule();
    // Asked for before any wrapper is made. Every lazy wrapper below holds this same shared
    // LazyDevices.
    devices->makeAfterFirstPaint();
    // The clock comes first because brightness, biometrics and motion are handed a reference to it
    // below, which needs the object to exist already.
    platform.clock = std::make_unique<LinuxClock>();
    // Settings live in state.ini in the app's configuration directory, and the file is prepared
    // owner-only during construction.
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
    // Haptics opens nothing now; it looks for a rumble device at its first call.
    platform.haptics = std::make_unique<LinuxHaptics>();
    // Moving the Platform moves only its unique_ptrs. The LinuxClock they point to stays where it
    // is, so the references handed to other services stay valid.
    return platform;
}

} // namespace velk
