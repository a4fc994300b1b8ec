// The device module (velk_devices): the device services and the libraries they need, loaded by the
// app once its first window is up.

#include "DeviceServices.h"

velk::DeviceServices* velkMakeDeviceServices() {
    return velk::makeDeviceServices().release();
}
