#pragma once

#include <QString>

namespace velk::UIDeviceInfo {

// The hardware model identifier: the machine field that `uname` reports (on a phone its model
// identifier, here the machine architecture). Empty when the system reports nothing.
QString machineIdentifier();

} // namespace velk::UIDeviceInfo
