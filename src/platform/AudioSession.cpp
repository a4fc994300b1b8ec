/*
 * Maps microphone orientations to the system's names and recognises the earpiece output by its
 * system type string.
 */
#include "AudioSession.h"

namespace velk {

QString orientationName(MicOrientation orientation) {
    switch (orientation) {
    case MicOrientation::top:
        return QStringLiteral("Top");
    case MicOrientation::bottom:
        return QStringLiteral("Bottom");
    case MicOrientation::front:
        return QStringLiteral("Front");
    case MicOrientation::back:
        return QStringLiteral("Back");
    case MicOrientation::left:
        return QStringLiteral("Left");
    case MicOrientation::right:
        return QStringLiteral("Right");
    }
    // Reached only for a value outside the enumerators, which gives an empty name.
    return {};
}

bool isEarpiece(const AudioOutput& output) {
    return output.type == QLatin1String("Receiver");
}

} // namespace velk
