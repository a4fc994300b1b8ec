#pragma once

#include <QList>
#include <QString>

namespace velk {

struct AudioOutput;
struct Environment;

// "name (type)" of each output, joined by ", "; empty without outputs.
QString describeOutputs(const QList<AudioOutput>& outputs);

// The outputs of the current audio route, read now.
QString outputRouteDescription(const Environment& env);

} // namespace velk
