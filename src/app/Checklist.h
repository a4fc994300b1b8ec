#pragma once

#include "results/Catalogue.h"

#include <QList>
#include <QString>

namespace velk {

class ResultStore;

// What the home checklist shows, worked out from the catalogue and the store at every refresh.

// "12 of 78 tests recorded".
QString progressLine(const ResultStore& store);

// The catalogue tests without a result or with a failed, inconclusive or blocked one.
QList<QTest> needsAttention(const ResultStore& store);

// Shown only when something needs attention and at least one result exists.
bool showsNeedsAttention(const ResultStore& store);
QString needsAttentionHeader(qsizetype count);

// A group's progress: how many of its tests have a result, of how many.
struct GroupProgress {
    qsizetype done = 0;
    qsizetype total = 0;

    bool complete() const { return done == total; }
    QString text() const;
};
GroupProgress groupProgress(const ResultStore& store, const QString& group);

} // namespace velk
