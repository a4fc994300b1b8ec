#pragma once

#include <QComboBox>
#include <QStringList>
#include <QWidget>

namespace velk {

class Label;

// A menu picker row: its title at the leading edge, the chosen option (secondary colour, with
// up and down chevrons) at the trailing edge; a tap opens the list of options. Where the title
// and the option do not fit side by side, the option goes on a line of its own under the title,
// wrapping if it must, so neither is ever cut short. The option text is the value. `setCurrentText` is the
// code showing a value and signals nothing; a choice of the operator (or `pick`, which does the same from
// code and tests) emits `picked`.
//     auto* damage = new MenuPicker(QStringLiteral("Damage"), damageKinds);
//     damage->setCurrentText(m_dmg.value(panel, QStringLiteral("No damage")));
//     connect(damage, &MenuPicker::picked, this, [this, panel](const QString& kind) { ... });
// A text that is not among the options shows no choice.
class MenuPicker : public QWidget {
    Q_OBJECT

public:
    MenuPicker(const QString& title, const QStringList& options, QWidget* parent = nullptr);

    QString title() const;
    QStringList options() const;
    void setOptions(const QStringList& options);
    QString currentText() const;
    void setCurrentText(const QString& option);
    // Chooses `option` as the operator would; does nothing for an unknown option.
    void pick(const QString& option);

    QComboBox* comboBox() const { return m_box; }
    // Where the chosen option is drawn, in the combo box's coordinates.
    QRect answerRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void picked(const QString& option);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placement {
        QRect title;
        QRect box;
    };
    Placement place(int width) const;
    void placeChildren();

    Label* m_title;
    QComboBox* m_box;
};

} // namespace velk
