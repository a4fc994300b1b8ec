#pragma once

#include <QList>
#include <QString>

namespace velk {

struct AudioOutput;
struct Environment;

// "name (type)" of each output, joined by ", "; empty without outputs. Each name is shown as
// outside text (`shownText`): cut to a bounded length and isolated.
QString describeOutputs(const QList<AudioOutput>& outputs);

// The outputs of the current audio route, read now.
QString outputRouteDescription(const Environment& env);

} // namespace velk
