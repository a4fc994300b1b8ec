#pragma once

#include "ImeiEntry.h"
#include "ImeiScanSheet.h"
#include "results/Environment.h"
#include "ui/Page.h"
#include "ui/Sheet.h"

#include <QPointer>

namespace velk {

class Button;
class Label;
class ListSection;
class SymbolLabel;
class TextField;

// The IMEI screen: the phone's one or two IMEIs, typed or scanned with the camera, each with a row
// that says whether it is valid. The fields are the store's IMEI texts; every change records or
// removes test 55 and saves (ImeiEntry). Made, it records, saves and starts nothing.
class ImeiView : public Page {
    Q_OBJECT

public:
    explicit ImeiView(const Environment& env, QWidget* parent = nullptr);
    ~ImeiView() override;

    TextField* imei1Field() const { return m_imei1.field; }
    TextField* imei2Field() const { return m_imei2.field; }
    SymbolLabel* imei1Validity() const { return m_imei1.validity; }
    SymbolLabel* imei2Validity() const { return m_imei2.validity; }
    Button* scanButton() const { return m_scanButton; }
    Label* scanUnavailableNote() const { return m_scanUnavailable; }
    // Whether the scan sheet is shown, and the sheet while it is.
    bool isScanning() const { return m_scanning; }
    Sheet* scanSheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One IMEI field with its validity row, bound to one of the store's two texts.
    struct ImeiField {
        TextField* field = nullptr;
        SymbolLabel* validity = nullptr;
    };

    ImeiField addField(ListSection* section, const QString& placeholder,
                       const QString& (ResultStore::*text)() const,
                       void (ResultStore::*setText)(const QString&), void (ResultStore::*changed)());
    static void refreshValidity(SymbolLabel* row, const QString& text);
    void refreshScanRow();
    void startScanning();

    Environment m_env;
    ImeiEntry m_entry;
    ImeiField m_imei1;
    ImeiField m_imei2;
    Button* m_scanButton;
    Label* m_scanUnavailable;
    bool m_scanning = false;
    QPointer<Sheet> m_sheet;
    QPointer<ImeiScanSheet> m_scanPage;
};

} // namespace velk
