#pragma once

#include "CodeScanner.h"

#include <QSet>

namespace velk {

// The "added" or "updated" rule of a scanning session: sorts the items of each decoded picture into
// those seen for the first time since the session began and those seen before. An item that occurs
// twice in one picture counts once.
class ScanSightings {
public:
    struct Sorted {
        QList<ScannedItem> added;
        QList<ScannedItem> updated;
    };

    Sorted sort(const QList<ScannedItem>& found);
    // Begins a new session: every item counts as new again.
    void reset() { m_seen.clear(); }

private:
    QSet<QString> m_seen;
};

} // namespace velk
