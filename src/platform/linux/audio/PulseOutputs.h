#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace velk {

// What PulseAudio tells of a sink that says what kind of output it is.
struct SinkFacts {
    std::optional<std::uint32_t> activePortType; // a pa_device_port_type
    QString formFactor;                          // "device.form_factor"
    QString bus;                                 // "device.bus"
    QString bluetoothProtocol;                   // "bluetooth.protocol" (or "api.bluez5.profile")
};

// The output type of a sink: "Speaker", "Headphones", "Receiver", "HDMI", "Bluetooth A2DP",
// "Bluetooth HFP", "Bluetooth LE", "USB", "Line Out", or "Unknown" when nothing says.
QString outputType(const SinkFacts& facts);

} // namespace velk
