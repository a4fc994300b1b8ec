/*
 * Wraps QLabel for plain, word-wrapped text whose colour is stored in m_colour. The colour is
 * written into the palette's WindowText and Text roles, and changeEvent writes it again if a
 * palette change puts back another one. SymbolLabel places a SymbolView and a Label side by side
 * in one colour. The symbol is sized at 1.1 times the text style's point size and hidden when
 * hasSymbol rejects its name.
 */
#include "Label.h"

#include "Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <algorithm>

namespace velk {

Label::Label(const QString& text, TextStyle style, SystemColor colour, QWidget* parent)
    : Label(text, textFont(style), velk::color(colour), parent) {}

Label::Label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
    : QLabel(parent) {
    // Plain text instead of QLabel's default automatic detection, which would treat text that
    // looks like markup as rich text.
    setTextFormat(Qt::PlainText);
    // Not the parent's role: inside a button that would be the button text colour.
    setForegroundRole(QPalette::WindowText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(true);
    setFont(font);
    setColor(colour);
    setText(text);
}

void Label::setTextStyle(TextStyle style) {
    setFont(textFont(style));
}

void Label::setTextStyle(TextStyle style, FontWeight weight) {
    setFont(textFont(style, weight));
}

void Label::setColor(SystemColor colour) {
    setColor(velk::color(colour));
}

void Label::setColor(const QColor& colour) {
    m_colour = colour;
    applyColor();
}

void Label::applyColor() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_colour);
    p.setColor(QPalette::Text, m_colour);
    setPalette(p);
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // Under a style sheet, moving a polished label to another parent puts back the palette it had
    // when first polished; the colour set since then is put back here.
    if (event->type() == QEvent::PaletteChange && palette().color(QPalette::WindowText) != m_colour)
        applyColor();
}

QSize Label::minimumSizeHint() const {
    QSize hint = QLabel::minimumSizeHint();
    if (wordWrap())
        hint.setWidth(std::min(hint.width(), 1));
    return hint;
}

QColor Label::textColor() const {
    return palette().color(QPalette::WindowText);
}

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, TextStyle style, SystemColor colour,
                         QWidget* parent)
    : QWidget(parent)
    , m_symbol(new SymbolView(symbol, velk::color(colour), pointSize(style) * 1.1))
    , m_label(new Label(text, style, colour)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    row->addWidget(m_label, 1);
    setSymbol(symbol);
}

QString SymbolLabel::text() const {
    return m_label->text();
}

void SymbolLabel::setText(const QString& text) {
    m_label->setText(text);
}

QString SymbolLabel::symbol() const {
    return m_symbol->name();
}

void SymbolLabel::setSymbol(const QString& symbol) {
    m_symbol->setName(symbol);
    // When hasSymbol rejects the name, the symbol is hidden and the text stands alone.
    m_symbol->setVisible(hasSymbol(symbol));
}

void SymbolLabel::setColor(SystemColor colour) {
    setColor(velk::color(colour));
}

void SymbolLabel::setColor(const QColor& colour) {
    m_symbol->setColor(colour);
    m_label->setColor(colour);
}

void SymbolLabel::setTextStyle(TextStyle style, FontWeight weight) {
    m_label->setTextStyle(style, weight);
    m_symbol->setSymbolSize(pointSize(style) * 1.1);
}

} // namespace velk
