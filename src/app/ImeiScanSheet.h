#pragma once

#include "ui/Page.h"

#include <QPointer>

namespace velk {

class ImeiEntry;
class ImeiScanner;
class Label;
class Scanners;

// The content of the "Scan IMEI" sheet: the live camera view above a note line that tells what
// the last capture of this opening was. Every capture goes to the IMEI screen's entry, which fills
// the fields; the sheet stays open for a second IMEI.
class ImeiScanSheet : public Page {
    Q_OBJECT

public:
    ImeiScanSheet(Scanners& scanners, ImeiEntry& entry, QWidget* parent = nullptr);

    // The note line's text for a capture note (empty: none yet).
    static QString noteLine(const QString& scanNote);

    ImeiScanner* scanner() const { return m_scanner; }
    Label* note() const { return m_note; }

private:
    void refreshNote();

    QPointer<ImeiEntry> m_entry;
    ImeiScanner* m_scanner;
    Label* m_note;
};

} // namespace velk
