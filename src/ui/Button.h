#pragma once

#include "Theme.h"

#include <QAbstractButton>

namespace velk {

enum class ButtonStyle {
    plain,             // tinted text only, leading-aligned (list rows, toolbar items, "Back")
    bordered,          // tinted text on the tint at low opacity
    borderedProminent, // white text on the tint
};

// The app's push button: a title with an optional symbol before it, in one of the three styles,
// with a tint (blue by default) and a disabled look. `clicked` as for any QAbstractButton; tests
// find it by its text. Long titles wrap.
//     auto* retest = new Button(QStringLiteral("arrow.counterclockwise"), QStringLiteral("Retest"),
//                               ButtonStyle::borderedProminent);
//     retest->setTint(SystemColor::orange);
//     retest->setFullWidth(true);
//     connect(retest, &QAbstractButton::clicked, this, [this] { ... });
// A verdict-style button is a bordered button that switches to bordered prominent when selected:
//     button->setTextStyle(TextStyle::subheadline, FontWeight::bold); button->setFullWidth(true);
// A destructive row button is a plain button tinted red.
class Button : public QAbstractButton {
    Q_OBJECT

public:
    explicit Button(const QString& title, ButtonStyle style = ButtonStyle::plain, QWidget* parent = nullptr);
    Button(const QString& symbol, const QString& title, ButtonStyle style, QWidget* parent = nullptr);

    ButtonStyle buttonStyle() const { return m_style; }
    void setButtonStyle(ButtonStyle style);
    QColor tint() const { return m_tint; }
    void setTint(SystemColor tint);
    void setTint(const QColor& tint);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // Stretches the button across the width it is given; the content stays centred.
    bool isFullWidth() const { return m_fullWidth; }
    void setFullWidth(bool fullWidth);
    void setTextStyle(TextStyle style, FontWeight weight = FontWeight::regular);
    // Corner radius of the bordered styles (8 by default).
    void setCornerRadius(qreal radius);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QMargins padding() const;
    qreal symbolSide() const;
    int symbolExtent() const; // symbol plus gap, or 0
    void updatePolicy();

    ButtonStyle m_style;
    QString m_symbol;
    QColor m_tint;
    bool m_fullWidth = false;
    qreal m_radius = 8;
    TextStyle m_textStyle = TextStyle::body;
};

} // namespace velk
