#pragma once

namespace velk {

// Whether a sensor, or a service that reports a part, exists; unknown until the platform has answered.
enum class SensorPresence { unknown, present, absent };

} // namespace velk
