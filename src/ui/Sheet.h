#pragma once

#include "Overlay.h"

class QAbstractButton;

namespace velk {

class NavigationStack;
class Page;

// A sheet: a panel over the dimmed window, with a small navigation bar of its own that shows the
// content page's title inline (the content may push further pages inside the sheet). Closing it
// in any way (its Done button, Escape, a tap on the dimmed part, `dismiss()`, the presenter going
// away) runs `onClose` once and deletes the content.
//
//     m_scanning = true;
//     m_sheet = Sheet::present(this, new QRScannerSheet(...), [this] { m_scanning = false; });
//     m_sheet->addDoneButton();                  // "Done" at the confirmation place
//     ...
//     if (m_sheet) m_sheet->dismiss();           // closing it from the code (keep a QPointer)
class Sheet : public Overlay {
    Q_OBJECT

public:
    // Presents `content` (the sheet takes ownership) over `presenter`'s window.
    static Sheet* present(QWidget* presenter, Page* content, std::function<void()> onClose = {});

    // Adds a button (default "Done") at the trailing end of the bar that closes the sheet.
    QAbstractButton* addDoneButton(const QString& title = QStringLiteral("Done"));

    Page* content() const { return m_content; }
    NavigationStack* stack() const { return m_stack; }

    // The sheet that holds `widget`, or nullptr.
    static Sheet* of(const QWidget* widget);

protected:
    void outsideClicked() override { dismiss(); }
    QRect panelGeometry() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Sheet(QWidget* presenter, Page* content, std::function<void()> onClose);

    QWidget* m_panel;
    NavigationStack* m_stack;
    Page* m_content;
};

} // namespace velk
