#include "platform/linux/DeviceServices.h"

#include "platform/linux/audio/LinuxAudioRoutePicker.h"
#include "platform/linux/audio/LinuxAudioSession.h"
#include "platform/linux/audio/LinuxSession.h"
#include "platform/linux/audio/PulseConnection.h"
#include "platform/linux/camera/LinuxCamera.h"
#include "platform/linux/camera/LinuxCameraList.h"
#include "platform/linux/radios/LinuxBluetooth.h"
#include "platform/linux/radios/LinuxLocation.h"
#include "platform/linux/radios/LinuxNfc.h"
#include "platform/linux/scanning/LinuxScanners.h"

namespace velk {

std::unique_ptr<DeviceServices> makeDeviceServices() {
    auto services = std::make_unique<DeviceServices>();
    // One list of the cameras, kept in the background, for the camera tests and the scanners.
    auto cameras = std::make_shared<LinuxCameraList>();
    services->camera = std::make_unique<LinuxCameraBackend>(cameras);
    services->scanners = std::make_unique<LinuxScanners>(cameras);
    // One connection to the sound server for the output volume, the outputs and capture.
    auto pulse = std::make_shared<PulseConnection>();
    auto routes = std::make_unique<LinuxAudioRoutePicker>(pulse);
    services->audio = std::make_unique<LinuxAudioSession>(pulse, routes.get());
    services->routePicker = std::move(routes);
    services->session =
        std::make_unique<LinuxSession>(QDBusConnection::systemBus(), LinuxSession::defaultSessionId(), pulse);
    services->bluetooth = std::make_unique<LinuxBluetooth>();
    services->location = std::make_unique<LinuxLocation>();
    services->nfc = std::make_unique<LinuxNfc>();
    return services;
}

} // namespace velk
