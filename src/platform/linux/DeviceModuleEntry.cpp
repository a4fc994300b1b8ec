// The device module (velk_devices): the device services and the libraries they need, loaded by the
// app once its first window is up.

#include "platform/linux/DeviceServices.h"

velk::DeviceServices* velkMakeDeviceServices() {
    return velk::makeDeviceServices().release();
}
