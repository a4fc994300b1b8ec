/*
 * Names the kind of output a sink is from what PulseAudio says of it, checking Bluetooth first,
 * then USB, then the active port's type, then the form factor, and giving "Unknown" when none of
 * these decides.
 */
#include "platform/linux/audio/PulseOutputs.h"

#include <pulse/pulseaudio.h>

namespace velk {

QString outputType(const SinkFacts& facts) {
    // Either the bus or the port type marks Bluetooth; the protocol then picks the kind.
    if (facts.bus == QLatin1String("bluetooth") ||
        facts.activePortType == std::uint32_t(PA_DEVICE_PORT_TYPE_BLUETOOTH)) {
        // PulseAudio writes "headset_head_unit", PipeWire "headset-head-unit" or "hfp_hf".
        const QString protocol = facts.bluetoothProtocol.toLower().replace(u'-', u'_');
        if (protocol.startsWith(QLatin1String("bap")))
            return QStringLiteral("Bluetooth LE");
        const bool handsFree = protocol.startsWith(QLatin1String("headset")) ||
                               protocol.startsWith(QLatin1String("handsfree")) ||
                               protocol.startsWith(QLatin1String("hsp")) ||
                               protocol.startsWith(QLatin1String("hfp"));
        // Anything not hands-free, an empty protocol included, counts as A2DP.
        return handsFree ? QStringLiteral("Bluetooth HFP") : QStringLiteral("Bluetooth A2DP");
    }
    // Checked before the port, so a USB headset reads "USB", not "Headphones".
    if (facts.bus == QLatin1String("usb") || facts.activePortType == std::uint32_t(PA_DEVICE_PORT_TYPE_USB))
        return QStringLiteral("USB");
    // Port types not listed fall through to the form factor.
    if (facts.activePortType) {
        switch (*facts.activePortType) {
        case PA_DEVICE_PORT_TYPE_SPEAKER:
            return QStringLiteral("Speaker");
        case PA_DEVICE_PORT_TYPE_HEADPHONES:
        case PA_DEVICE_PORT_TYPE_HEADSET:
            return QStringLiteral("Headphones");
        case PA_DEVICE_PORT_TYPE_HANDSET:
        case PA_DEVICE_PORT_TYPE_EARPIECE:
            return QStringLiteral("Receiver");
        case PA_DEVICE_PORT_TYPE_HDMI:
        case PA_DEVICE_PORT_TYPE_TV:
            return QStringLiteral("HDMI");
        case PA_DEVICE_PORT_TYPE_LINE:
        case PA_DEVICE_PORT_TYPE_SPDIF:
            return QStringLiteral("Line Out");
        default:
            break;
        }
    }
    // Only exact, lowercase values match.
    const QString& form = facts.formFactor;
    if (form == QLatin1String("speaker") || form == QLatin1String("internal"))
        return QStringLiteral("Speaker");
    if (form == QLatin1String("headphone") || form == QLatin1String("headset"))
        return QStringLiteral("Headphones");
    if (form == QLatin1String("handset"))
        return QStringLiteral("Receiver");
    if (form == QLatin1String("tv"))
        return QStringLiteral("HDMI");
    return QStringLiteral("Unknown");
}

} // namespace velk
