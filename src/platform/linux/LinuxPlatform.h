#pragma once

#include "platform/Platform.h"

namespace velk {

// The platform services of this Linux machine.
Platform makeLinuxPlatform();

} // namespace velk
