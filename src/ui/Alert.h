#pragma once

#include "Overlay.h"

#include <QList>
#include <QString>
#include <functional>

class QAbstractButton;

namespace velk {

// One button of an alert or a confirmation dialog.
struct AlertButton {
    enum class Role {
        standard,    // the default role
        cancel,      // bold; also what Escape (and a tap outside a confirmation dialog) does
        destructive, // red
    };

    QString title;
    Role role = Role::standard;
    std::function<void()> action; // may be empty
};

// An alert (a card in the middle of the dimmed window) or a confirmation dialog (a group of
// actions at the bottom, the cancel button apart below them). Neither blocks: `present` returns at
// once, and a button press closes the alert and then runs that button's action. Without buttons
// an alert gets "OK". If the presenter goes away the alert closes with no action run.
//
//     Alert::present(this, title, message,
//                    {{QStringLiteral("Stay and finish them"), AlertButton::Role::cancel, {}},
//                     {QStringLiteral("Skip anyway"), AlertButton::Role::standard, [this] { skipStep(); }}});
// In a test:  Overlay::openOverlays(window) / window->findChild<velk::Alert*>(), then
//             alert->button(QStringLiteral("Skip anyway"))->click();
class Alert : public Overlay {
    Q_OBJECT

public:
    enum class Kind { alert, confirmationDialog };

    static Alert* present(QWidget* presenter, const QString& title, const QString& message,
                          QList<AlertButton> buttons);
    static Alert* presentConfirmationDialog(QWidget* presenter, const QString& title, const QString& message,
                                            QList<AlertButton> buttons);

    Kind kind() const { return m_kind; }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    // The button with exactly this title, or nullptr.
    QAbstractButton* button(const QString& title) const;
    QList<QAbstractButton*> buttons() const;

protected:
    void escapePressed() override;
    void outsideClicked() override;
    QRect panelGeometry() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Alert(Kind kind, QWidget* presenter, const QString& title, const QString& message,
          QList<AlertButton> buttons);

    void buildAlert();
    void buildConfirmationDialog();
    QAbstractButton* makeButton(int index, bool inDialog, bool lineTop);
    void press(int index);
    int cancelIndex() const;
    bool titlesFitSideBySide() const;

    Kind m_kind;
    QString m_title;
    QString m_message;
    QList<AlertButton> m_buttons;
    QList<QAbstractButton*> m_buttonWidgets;
    QWidget* m_panel = nullptr;
    bool m_sideBySide = false;
};

} // namespace velk
