/*
 * Sorts each picture's items by a text key per item. Duplicates within one picture are dropped. An
 * item's first appearance in a session goes into added and is remembered in m_seen; later
 * appearances go into updated until reset.
 */
#include "ScanSightings.h"

namespace velk {

namespace {

// What makes two sightings the same item.
QString identity(const ScannedItem& item) {
    switch (item.kind) {
    case ScannedItem::Kind::text:
        // The kind and a newline lead each key, so a text and a barcode with the same words
        // differ. A barcode is keyed by its symbology plus its text payload, or "binary" when it
        // has none.
        return QLatin1String("text\n") + item.transcript;
    case ScannedItem::Kind::barcode:
        return QLatin1String("barcode\n") + item.symbology +
               (item.payload ? QLatin1String("\ntext\n") + *item.payload : QLatin1String("\nbinary"));
    case ScannedItem::Kind::other:
        break;
    }
    // Every other item shares one key: only the first in a picture counts, and after its first
    // picture all such items are updates.
    return QStringLiteral("other");
}

} // namespace

ScanSightings::Sorted ScanSightings::sort(const QList<ScannedItem>& found) {
    Sorted sorted;
    QSet<QString> inThisPicture;
    for (const ScannedItem& item : found) {
        const QString key = identity(item);
        if (inThisPicture.contains(key))
            continue;
        inThisPicture.insert(key);
        if (m_seen.contains(key)) {
            sorted.updated.append(item);
        } else {
            m_seen.insert(key);
            sorted.added.append(item);
        }
    }
    return sorted;
}

} // namespace velk
