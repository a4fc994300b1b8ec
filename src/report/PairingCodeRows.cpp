/*
 * Adds the pairing-code field and the scan button to a list section and keeps the field and the
 * store's code in step in both directions. Edits go straight into the store without a save, and a
 * store change is written back to the field only when the two differ. The scan button opens at
 * most one scanner sheet at a time, and a code that sheet delivers is stored, saved at once, and
 * closes the sheet.
 */
#include "PairingCodeRows.h"

#include "QRScannerSheet.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/ListSection.h"
#include "ui/Sheet.h"

#include <QValidator>

namespace velk {

namespace {

// Turns what is typed into capitals in place (one letter may become two, e.g. ß).
class CapitalsValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override {
        const QString capitals = input.toUpper();
        // Shifts the cursor by the change in length so it stays after the same character. For
        // example, "ß" with the cursor at 1 becomes "SS", which is one longer, so the cursor moves
        // to 2; qBound keeps it inside the new text.
        position = int(qBound(qsizetype(0), position + capitals.size() - input.size(), capitals.size()));
        input = capitals;
        // Always Acceptable: no input is refused, only its case changes.
        return Acceptable;
    }
};

} // namespace

PairingCodeRows::PairingCodeRows(const Environment& env, ListSection* section, const QString& placeholder,
                                 QWidget* presenter)
    : QObject(presenter)
    , m_env(env)
    , m_presenter(presenter)
    , m_field(section->addRow(new CaptionedField(new TextField(placeholder)))->field()) {
    m_field->setObjectName(QStringLiteral("pairingCode"));
    m_field->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    m_field->setText(m_env.store.pairingCode());
    // Every character typed becomes a capital, as a keyboard that capitalises each one gives it.
    m_field->setValidator(new CapitalsValidator(m_field));
    connect(m_field, &QLineEdit::textEdited, &m_env.store, &ResultStore::setPairingCode);
    connect(&m_env.store, &ResultStore::pairingCodeChanged, this, [this] {
        // Comparing first avoids calling setText on the text being typed, since QLineEdit::setText
        // moves the cursor to the end and clears undo.
        if (m_field->text() != m_env.store.pairingCode())
            m_field->setText(m_env.store.pairingCode());
    });

    auto* scan = section->addRow(new Button(QStringLiteral("Scan QR code from the PC")));
    connect(scan, &QAbstractButton::clicked, this, &PairingCodeRows::presentScanner);
}

Sheet* PairingCodeRows::scannerSheet() const {
    return m_sheet && !m_sheet->isDismissed() ? m_sheet.data() : nullptr;
}

void PairingCodeRows::presentScanner() {
    // A sheet still on screen makes a second tap do nothing, so scanners never stack.
    if (scannerSheet())
        return;
    // The callback is guarded with a QPointer because the scanner sheet can deliver a code after
    // these rows have been destroyed.
    QPointer<PairingCodeRows> self(this);
    auto* scanner = new QRScannerSheet(*m_env.platform.scanners, [self](const QString& code) {
        if (self)
            self->acceptScannedCode(code);
    });
    m_sheet = Sheet::present(m_presenter, scanner);
    // A desktop cannot swipe the sheet away.
    m_sheet->addDoneButton(QStringLiteral("Cancel"));
}

void PairingCodeRows::acceptScannedCode(const QString& code) {
    m_env.store.setPairingCode(code);
    m_env.store.save();
    if (Sheet* sheet = scannerSheet())
        sheet->dismiss();
}

} // namespace velk
