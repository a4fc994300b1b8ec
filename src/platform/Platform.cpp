#include "Platform.h"

#include "Battery.h"
#include "Clock.h"
#include "IdleTimer.h"
#include "CodeScanner.h"
#include "KeyValueStore.h"
#include "Screen.h"
#include "MemoryStatus.h"
#include "NetworkPath.h"
#include "Storage.h"
#include "SystemInfo.h"
#include "Telephony.h"

namespace velk {

Platform::Platform() = default;
Platform::Platform(Platform&&) noexcept = default;
Platform& Platform::operator=(Platform&&) noexcept = default;
Platform::~Platform() = default;

} // namespace velk
