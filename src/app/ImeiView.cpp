/*
 * Builds the IMEI form: two fields bound to the store's two IMEI texts, each with a validity row,
 * plus a scan row. Typing writes to the store. The store's change signal writes back to the field,
 * moving the caret if needed, and refreshes validity. The scan button opens a sheet whose captures
 * go to the `ImeiEntry` member. The sheet's close action resets the scanning flag and stops the
 * camera.
 */
#include "ImeiView.h"

#include "ImeiScanSheet.h"
#include "ImeiScanner.h"
#include "platform/CodeScanner.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/Sheet.h"

namespace velk {

ImeiView::ImeiView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env)
    , m_entry(env.store) {
    setTitle(QStringLiteral("IMEI"));
    auto* form = new InsetGroupedList;

    m_imei1 = addField(form->addSection(QStringLiteral("IMEI 1")), QStringLiteral("15 digits"),
                       &ResultStore::imei1, &ResultStore::setImei1, &ResultStore::imei1Changed);
    m_imei2 = addField(form->addSection(QStringLiteral("IMEI 2 (dual SIM / eSIM, optional)")),
                       QStringLiteral("15 digits, if the phone has a second IMEI"), &ResultStore::imei2,
                       &ResultStore::setImei2, &ResultStore::imei2Changed);

    ListSection* scan = form->addSection(
        {}, QStringLiteral("Where to find it: dial *#06# on the phone, or Settings > General > About, or the "
                           "barcode on the box or the SIM tray. Scan the screen or the barcode, or type the "
                           "digits. Always check against the phone."));
    m_scanButton = scan->addRow(new Button(QStringLiteral("barcode.viewfinder"),
                                           QStringLiteral("Scan IMEI with the camera"), ButtonStyle::plain));
    connect(m_scanButton, &QAbstractButton::clicked, this, &ImeiView::startScanning);
    m_scanUnavailable = scan->addRow(new Label(
        QStringLiteral(
            "Scanning is not available here (camera blocked or not supported). Type the IMEI instead."),
        TextStyle::footnote, SystemColor::orange));
    // The cameras are looked for in the background: the row follows what is found.
    connect(env.platform.scanners.get(), &Scanners::availabilityChanged, this, &ImeiView::refreshScanRow);
    refreshScanRow();

    setContent(form);
}

ImeiView::~ImeiView() {
    // Closed while this screen still exists, so the sheet's close action finds it whole.
    if (Sheet* sheet = m_sheet)
        sheet->dismiss();
}

// The three member pointers let this one routine bind either IMEI field to its getter, setter and
// change signal in the store.
ImeiView::ImeiField ImeiView::addField(ListSection* section, const QString& placeholder,
                                       const QString& (ResultStore::*text)() const,
                                       void (ResultStore::*setText)(const QString&),
                                       void (ResultStore::*changed)()) {
    ResultStore& store = m_env.store;
    ImeiField row;
    row.field = section->addRow(new CaptionedField(new TextField(placeholder)))->field();
    row.field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // The field and its validity row start from the store's current text, before any change signal
    // arrives.
    row.field->setText((store.*text)());
    row.validity = section->addRow(new SymbolLabel({}, {}, TextStyle::footnote));
    refreshValidity(row.validity, (store.*text)());

    TextField* field = row.field;
    SymbolLabel* validity = row.validity;
    // `textEdited` fires only for user edits, so writing the store's text back with `setText` does
    // not loop into the setter.
    connect(field, &QLineEdit::textEdited, &store, setText);
    connect(&store, changed, field, [&store, text, field, validity] {
        const QString current = (store.*text)();
        // The text is set only when it differs, so the operator's own keystroke, echoed back
        // unchanged, leaves the caret alone.
        if (field->text() != current) {
            // Only the reduction or a scan changes the text under the operator: keep the caret
            // behind the digits it followed.
            const int caret = int(reduceIMEI(field->text().left(field->cursorPosition())).size());
            const bool typing = field->hasFocus();
            field->setText(current);
            if (typing)
                field->setCursorPosition(qMin(caret, int(current.size())));
        }
        // Validity is refreshed on every change, including when the field already matched.
        refreshValidity(validity, current);
    });
    return row;
}

void ImeiView::refreshValidity(SymbolLabel* row, const QString& text) {
    switch (imeiValidity(text)) {
    // An empty or undecided text hides the row entirely; the other two cases show it after setting
    // symbol, text and colour.
    case ImeiValidity::none:
        row->setVisible(false);
        return;
    case ImeiValidity::valid:
        row->setSymbol(QStringLiteral("checkmark.circle.fill"));
        row->setText(QStringLiteral("Valid IMEI"));
        row->setColor(SystemColor::green);
        break;
    case ImeiValidity::invalid:
        row->setSymbol(QStringLiteral("xmark.octagon.fill"));
        row->setText(QStringLiteral(
            "Not a valid IMEI: it is exactly 15 digits with a correct check digit. Re-check each digit."));
        row->setColor(SystemColor::red);
        break;
    }
    row->setVisible(true);
}

void ImeiView::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // Availability is read again each time the screen is shown, in addition to the change signal.
    refreshScanRow();
}

void ImeiView::refreshScanRow() {
    const Scanners& scanners = *m_env.platform.scanners;
    // The button needs both support and availability; either one missing disables it.
    const bool canScan = scanners.isSupported() && scanners.isAvailable();
    m_scanButton->setEnabled(canScan);
    // Nothing is said against scanning while the cameras are still being looked for.
    m_scanUnavailable->setVisible(scanners.isKnown() && !canScan);
}

void ImeiView::startScanning() {
    // Guards against a second tap opening a second sheet while one is shown.
    if (m_scanning)
        return;
    // The note is cleared first, so the new sheet starts with the pointing hint instead of the
    // last opening's capture.
    m_entry.setScanNote({});
    m_scanning = true;
    m_scanPage = new ImeiScanSheet(*m_env.platform.scanners, m_entry);
    m_sheet = Sheet::present(this, m_scanPage, [this] {
        m_scanning = false;
        // The page is held through a guarded pointer and may already be destroyed when the sheet
        // closes.
        if (m_scanPage)
            m_scanPage->scanner()->stop();
    });
    m_sheet->addDoneButton(QStringLiteral("Done"));
}

} // namespace velk
