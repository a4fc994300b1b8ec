#pragma once

#include "Theme.h"

#include <QLabel>

namespace velk {

class SymbolView;

// A text in a text style and a colour. Always plain text (outside text never renders as rich
// text) and word-wrapped unless `setWordWrap(false)`. Use it for every text a screen shows:
//     auto* line = new Label(QStringLiteral("Saved."), TextStyle::footnote, SystemColor::green);
//     line->setColor(SystemColor::red);       // refresh later
//     line->setTextStyle(TextStyle::caption2, FontWeight::bold);
class Label : public QLabel {
    Q_OBJECT

public:
    explicit Label(const QString& text = {}, TextStyle style = TextStyle::body,
                   SystemColor colour = SystemColor::label, QWidget* parent = nullptr);
    Label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    void setTextStyle(TextStyle style);
    void setTextStyle(TextStyle style, FontWeight weight);
    void setColor(SystemColor colour);
    void setColor(const QColor& colour);
    QColor textColor() const;

    // A wrapped label never asks for the width of its longest word: one long word of outside text
    // (a file name, a URL) is cut at the label's edge instead of widening the whole screen.
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    QColor m_colour;
};

// A symbol followed by a text ("Check done" with "checkmark.circle.fill", the locked line with
// "lock.fill"), both in the same colour; the symbol is sized to the text style. The text wraps
// beside the symbol.
class SymbolLabel : public QWidget {
    Q_OBJECT

public:
    SymbolLabel(const QString& symbol, const QString& text, TextStyle style = TextStyle::body,
                SystemColor colour = SystemColor::label, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QString symbol() const;
    void setSymbol(const QString& symbol);
    void setColor(SystemColor colour);
    void setColor(const QColor& colour);
    void setTextStyle(TextStyle style, FontWeight weight = FontWeight::regular);

    Label* label() const { return m_label; }

private:
    SymbolView* m_symbol;
    Label* m_label;
};

} // namespace velk
