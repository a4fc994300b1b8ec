#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace velk {

// One titled step of a diagnosis, shown one line per text.
struct PanicStep {
    QUuid id;
    QString title;
    QStringList lines;
};

// The verdict over all opened reports. `kind` is "none", "hardware", "software", "undetermined"
// or "unknown"; "none" has two steps, every other kind five.
struct PanicDiagnosis {
    QString kind;
    QString headline;
    QList<PanicStep> steps;
};

} // namespace velk
