/*
 * Builds the "Scan IMEI" sheet as a column with the camera view stretched above a footnote note
 * line. Each capture's candidates go to the IMEI entry through a guarded pointer, so a capture
 * that arrives after the entry is gone is dropped. The note line is filled once at construction
 * and again each time the entry's scan note changes.
 */
#include "ImeiScanSheet.h"

#include "ImeiEntry.h"
#include "ImeiScanner.h"
#include "ui/Label.h"
#include "ui/Theme.h"

#include <QVBoxLayout>

namespace velk {

ImeiScanSheet::ImeiScanSheet(Scanners& scanners, ImeiEntry& entry, QWidget* parent)
    : Page(parent)
    , m_entry(&entry) {
    setTitle(QStringLiteral("Scan IMEI"));
    setTitleDisplay(TitleDisplay::inlineTitle);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The lambda captures the guarded pointer rather than `this`, so it depends only on the entry
    // still existing.
    m_scanner = new ImeiScanner(scanners, [entry = m_entry](const QStringList& candidates) {
        if (entry)
            entry->handleScanned(candidates);
    });
    // Stretch factor 1 gives the camera view all spare height; the note keeps its natural height.
    layout->addWidget(m_scanner, 1);

    m_note = new Label({}, TextStyle::footnote);
    m_note->setObjectName(QStringLiteral("scanNoteLine"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setContentsMargins(10, 10, 10, 10);
    setBackgroundColor(m_note, color(SystemColor::cellBackground, 0.85));
    layout->addWidget(m_note);

    setContent(column);
    connect(&entry, &ImeiEntry::scanNoteChanged, this, &ImeiScanSheet::refreshNote);
    refreshNote();
}

QString ImeiScanSheet::noteLine(const QString& scanNote) {
    if (scanNote.isEmpty())
        return QStringLiteral("Point the camera at the IMEI barcode or the digits.");
    // Example: a note "IMEI 1 filled" gives "IMEI 1 filled. Tap Done, or keep scanning for IMEI
    // 2."
    return scanNote + QStringLiteral(". Tap Done, or keep scanning for IMEI 2.");
}

void ImeiScanSheet::refreshNote() {
    // A missing entry is treated as no capture yet, which shows the pointing hint.
    m_note->setText(noteLine(m_entry ? m_entry->scanNote() : QString()));
}

} // namespace velk
