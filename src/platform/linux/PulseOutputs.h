#pragma once

#include "platform/AudioSession.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace velk {

// What PulseAudio tells of a sink that says what kind of output it is.
struct SinkFacts {
    std::optional<std::uint32_t> activePortType; // a pa_device_port_type
    QString formFactor;                          // "device.form_factor"
    QString bus;                                 // "device.bus"
    QString bluetoothProtocol;                   // "bluetooth.protocol"
};

// The output type of a sink: "Speaker", "Headphones", "Receiver", "HDMI", "Bluetooth A2DP",
// "Bluetooth HFP", "Bluetooth LE", "USB", "Line Out", or "Unknown" when nothing says.
QString outputType(const SinkFacts& facts);

// The outputs of the app's route: the sink named `sink`, or PulseAudio's default sink when it is
// empty, read now from the server the environment names; none when there is no server or no such
// sink, or it does not answer in time.
QList<AudioOutput> readPulseOutputs(const QString& sink = {}, int timeoutMs = 2'000);

} // namespace velk
