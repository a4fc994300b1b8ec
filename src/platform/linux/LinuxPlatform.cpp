#include "LinuxPlatform.h"

#include "LinuxAudioRoutePicker.h"
#include "LinuxAudioSession.h"
#include "LinuxBattery.h"
#include "LinuxBiometrics.h"
#include "LinuxBluetooth.h"
#include "LinuxBrightness.h"
#include "LinuxCallsAndMessages.h"
#include "LinuxCamera.h"
#include "LinuxCameraList.h"
#include "LinuxClock.h"
#include "LinuxDeviceSensors.h"
#include "LinuxFileSystem.h"
#include "LinuxHaptics.h"
#include "LinuxIdleTimer.h"
#include "LinuxKeyValueStore.h"
#include "LinuxLocation.h"
#include "LinuxMemoryStatus.h"
#include "LinuxMotion.h"
#include "LinuxNetworkPath.h"
#include "LinuxNfc.h"
#include "LinuxScanners.h"
#include "LinuxScreen.h"
#include "LinuxSession.h"
#include "LinuxStorage.h"
#include "LinuxSystemInfo.h"
#include "LinuxTelephony.h"
#include "PulseConnection.h"

namespace velk {

Platform makeLinuxPlatform() {
    Platform platform;
    // One list of the cameras, kept in the background, for the camera tests and the scanners; first
    // listed once the first window is up.
    auto cameras = std::make_shared<LinuxCameraList>(LinuxCameraList::FirstListing::afterFirstPaint);
    platform.clock = std::make_unique<LinuxClock>();
    platform.settings = std::make_unique<LinuxKeyValueStore>(LinuxKeyValueStore::defaultFilePath());
    platform.system = std::make_unique<LinuxSystemInfo>();
    platform.storage = std::make_unique<LinuxStorage>();
    platform.battery = std::make_unique<LinuxBattery>();
    platform.screen = std::make_unique<LinuxScreen>();
    platform.brightness = std::make_unique<LinuxBrightness>(*platform.clock);
    platform.scanners = std::make_unique<LinuxScanners>(cameras);
    platform.memory = std::make_unique<LinuxMemoryStatus>();
    platform.networkPath = std::make_unique<LinuxNetworkPath>();
    platform.telephony = std::make_unique<LinuxTelephony>(QDBusConnection::systemBus());
    platform.idleTimer = std::make_unique<LinuxIdleTimer>([] { return QDBusConnection::sessionBus(); });
    platform.bluetooth = std::make_unique<LinuxBluetooth>();
    platform.location = std::make_unique<LinuxLocation>();
    platform.nfc = std::make_unique<LinuxNfc>();
    platform.biometrics = std::make_unique<LinuxBiometrics>(QDBusConnection::systemBus(), *platform.clock);
    platform.fileSystem = std::make_unique<LinuxFileSystem>();
    platform.camera = std::make_unique<LinuxCameraBackend>(cameras);
    // One connection to the sound server for the output volume, the outputs and capture.
    auto pulse = std::make_shared<PulseConnection>();
    platform.session =
        std::make_unique<LinuxSession>(QDBusConnection::systemBus(), LinuxSession::defaultSessionId(), pulse);
    platform.motion = std::make_unique<LinuxMotion>(*platform.clock);
    auto routes = std::make_unique<LinuxAudioRoutePicker>(pulse);
    platform.audio = std::make_unique<LinuxAudioSession>(pulse, routes.get());
    platform.routePicker = std::move(routes);
    platform.callsAndMessages = std::make_unique<LinuxCallsAndMessages>(QDBusConnection::systemBus());
    platform.deviceSensors = std::make_unique<LinuxDeviceSensors>(QDBusConnection::systemBus());
    platform.haptics = std::make_unique<LinuxHaptics>();
    return platform;
}

} // namespace velk
