#pragma once

#include "platform/linux/DeviceServices.h"

#include <memory>

namespace velk {

// The device module (velk_devices) holds the device services and the libraries they need, which
// are most of what the app would otherwise load at start. It is loaded the first time it is asked
// for; an app whose module cannot be loaded says why, on standard error and in an alert, and ends,
// as one that lacked a library would.

// Loads the module, if it is not yet; on any thread (a second caller waits for the first). A
// module that cannot be loaded is told of by the next call below.
void loadDeviceModule();
// The device services from the module, loading it first if need be. Main thread.
std::unique_ptr<DeviceServices> makeModuleDeviceServices();

} // namespace velk
