/*
 * Defines Platform's special members where every service type is complete, as destroying a
 * unique_ptr requires; the header only declares them.
 */
#include "Platform.h"

#include "AudioRoutePicker.h"
#include "AudioSession.h"
#include "Battery.h"
#include "Biometrics.h"
#include "Bluetooth.h"
#include "Brightness.h"
#include "CallsAndMessages.h"
#include "CameraBackend.h"
#include "Clock.h"
#include "CodeScanner.h"
#include "DeviceSensors.h"
#include "FileSystem.h"
#include "Haptics.h"
#include "IdleTimer.h"
#include "KeyValueStore.h"
#include "Location.h"
#include "MemoryStatus.h"
#include "Motion.h"
#include "NetworkPath.h"
#include "Nfc.h"
#include "Screen.h"
#include "Session.h"
#include "Storage.h"
#include "SystemInfo.h"
#include "Telephony.h"

namespace velk {

Platform::Platform() = default;
Platform::Platform(Platform&&) noexcept = default;
Platform& Platform::operator=(Platform&&) noexcept = default;
// Members are destroyed in reverse order of declaration, so the audio session goes before the
// route picker.
Platform::~Platform() = default;

} // namespace velk
