#include "OutputRoute.h"

#include "platform/AudioSession.h"
#include "platform/OutsideText.h"
#include "platform/Platform.h"
#include "results/Environment.h"

#include <QStringList>

namespace velk {

QString describeOutputs(const QList<AudioOutput>& outputs) {
    QStringList parts;
    for (const AudioOutput& output : outputs)
        // The server's name for a device is outside text: bounded, and kept from reordering the type.
        parts << shownText(output.name) + QStringLiteral(" (") + output.type + QLatin1Char(')');
    return parts.join(QStringLiteral(", "));
}

QString outputRouteDescription(const Environment& env) {
    return describeOutputs(env.platform.audio->currentOutputs());
}

} // namespace velk
