#pragma once

#include "platform/AudioRoutePicker.h"
#include "platform/AudioSession.h"
#include "platform/Bluetooth.h"
#include "platform/CameraBackend.h"
#include "platform/CodeScanner.h"
#include "platform/Location.h"
#include "platform/Nfc.h"
#include "platform/Session.h"

#include <memory>

namespace velk {

// The platform services that need the device libraries (Qt Multimedia, Bluetooth, Positioning and
// NFC, libpulse, libsndfile, ZXing). They live in the device module (velk_devices), so that the app
// starts without those libraries, and are made together: the cameras and the scanners share one
// camera list, the audio services and the session one sound-server connection.
struct DeviceServices {
    std::unique_ptr<CameraBackend> camera;
    std::unique_ptr<Scanners> scanners;
    // Before the audio session, which plays on the output chosen here.
    std::unique_ptr<AudioRoutePicker> routePicker;
    std::unique_ptr<AudioSession> audio;
    std::unique_ptr<Session> session;
    std::unique_ptr<Bluetooth> bluetooth;
    std::unique_ptr<Location> location;
    std::unique_ptr<Nfc> nfc;
};

// The device services of this machine, made on the main thread.
std::unique_ptr<DeviceServices> makeDeviceServices();

} // namespace velk

// The device module's one entry point: `makeDeviceServices`, released to the caller.
extern "C" velk::DeviceServices* velkMakeDeviceServices();
