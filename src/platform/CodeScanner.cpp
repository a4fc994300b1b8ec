/*
 * Builds the three kinds of scanned item. Each factory fills only the fields of its own kind and
 * leaves the others at their defaults, so other() is a default item.
 */
#include "CodeScanner.h"

namespace velk {

ScannedItem ScannedItem::text(QString transcript) {
    ScannedItem item;
    item.kind = Kind::text;
    item.transcript = std::move(transcript);
    return item;
}

ScannedItem ScannedItem::barcode(std::optional<QString> payload, QString symbology) {
    ScannedItem item;
    item.kind = Kind::barcode;
    item.payload = std::move(payload);
    item.symbology = std::move(symbology);
    return item;
}

ScannedItem ScannedItem::other() {
    return {};
}

} // namespace velk
