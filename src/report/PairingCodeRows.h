#pragma once

#include "results/Environment.h"

#include <QObject>
#include <QPointer>

namespace velk {

class ListSection;
class Sheet;
class TextField;

// The pairing code rows of a send section, shared by the report and the home checklist: a field
// bound to the store's pairing code (what is typed goes into the store unsaved; the field is only
// given the store's code when it differs, so typing is never disturbed) and the button "Scan QR
// code from the PC", whose sheet writes a scanned code into the store, saves it at once and closes.
class PairingCodeRows : public QObject {
    Q_OBJECT

public:
    // Adds both rows to `section`; `presenter` shows the sheet.
    PairingCodeRows(const Environment& env, ListSection* section, const QString& placeholder,
                    QWidget* presenter);

    TextField* field() const { return m_field; }
    // The QR pairing sheet while it is shown.
    Sheet* scannerSheet() const;

private:
    void presentScanner();
    void acceptScannedCode(const QString& code);

    Environment m_env;
    QWidget* m_presenter;
    TextField* m_field;
    QPointer<Sheet> m_sheet;
};

} // namespace velk
