/*
 * Paints a tinted title with an optional symbol placed before it, in one of three styles. The
 * style chooses the size policy, padding, colours and text alignment. sizeHint, minimumSizeHint,
 * heightForWidth and paintEvent all build on the same padding, symbolExtent and wrap flags, so the
 * layout's sizes agree with what gets drawn. Setters that change a size call updateGeometry, and
 * setters that change the look call update.
 */
#include "Button.h"

#include "Symbols.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

namespace velk {

namespace {

constexpr int symbolGap = 6;
// heightForWidth and paintEvent share these flags, so the measured height matches the wrapped text
// that is painted.
const int wrapFlags = Qt::TextWordWrap;

} // namespace

// Delegates with an empty symbol string; symbolExtent asks hasSymbol whether room is reserved for
// it.
Button::Button(const QString& title, ButtonStyle style, QWidget* parent)
    : Button(QString(), title, style, parent) {}

Button::Button(const QString& symbol, const QString& title, ButtonStyle style, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_symbol(symbol)
    , m_tint(color(SystemColor::blue)) {
    setText(title);
    setFont(textFont(TextStyle::body));
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // Sets the size policy, including height-for-width, for the starting style and for the
    // not-full-width state.
    updatePolicy();
}

void Button::setButtonStyle(ButtonStyle style) {
    m_style = style;
    updatePolicy();
    updateGeometry();
    update();
}

void Button::setTint(SystemColor tint) {
    // The system colour is turned into a QColor once, here.
    setTint(color(tint));
}

void Button::setTint(const QColor& tint) {
    m_tint = tint;
    update();
}

void Button::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    updateGeometry();
    update();
}

// Only the size policy changes, so there is a relayout but no repaint.
void Button::setFullWidth(bool fullWidth) {
    m_fullWidth = fullWidth;
    updatePolicy();
    updateGeometry();
}

void Button::setTextStyle(TextStyle style, FontWeight weight) {
    // The style is kept separately from the font, because symbolSide scales from the style's point
    // size.
    m_textStyle = style;
    setFont(textFont(style, weight));
    updateGeometry();
}

void Button::setCornerRadius(qreal radius) {
    m_radius = radius;
    update();
}

void Button::updatePolicy() {
    // Maximum keeps a bordered button from growing past its hint; plain buttons may grow
    // (Preferred), and full-width buttons take the whole row (Expanding). Height-for-width lets a
    // narrowed title wrap into extra lines.
    QSizePolicy::Policy horizontal = QSizePolicy::Maximum;
    if (m_fullWidth)
        horizontal = QSizePolicy::Expanding;
    else if (m_style == ButtonStyle::plain)
        horizontal = QSizePolicy::Preferred;
    QSizePolicy policy(horizontal, QSizePolicy::Preferred, QSizePolicy::PushButton);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QMargins Button::padding() const {
    // Plain buttons get no horizontal padding, so their text lines up with the content around
    // them.
    if (m_style == ButtonStyle::plain)
        return QMargins(0, 6, 0, 6);
    return QMargins(12, 8, 12, 8);
}

qreal Button::symbolSide() const {
    // If the style's point size is 17, the side is 18.7; symbolExtent is then qCeil(18.7) + 6 =
    // 25.
    return pointSize(m_textStyle) * 1.1;
}

int Button::symbolExtent() const {
    return hasSymbol(m_symbol) ? qCeil(symbolSide()) + symbolGap : 0;
}

QSize Button::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins pad = padding();
    const int textWidth = metrics.horizontalAdvance(text());
    const int height = qMax(metrics.height(), qCeil(symbolSide()));
    // The height is the taller of one text line and the symbol. The width fits the title on a
    // single line.
    return QSize(pad.left() + symbolExtent() + textWidth + pad.right() + 1,
                 pad.top() + height + pad.bottom());
}

QSize Button::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins pad = padding();
    const int height = qMax(metrics.height(), qCeil(symbolSide()));
    // Allows a title width of six average characters; below sizeHint the title wraps, and
    // heightForWidth makes up the height.
    return QSize(pad.left() + symbolExtent() + metrics.averageCharWidth() * 6 + pad.right(),
                 pad.top() + height + pad.bottom());
}

int Button::heightForWidth(int width) const {
    const QFontMetrics metrics(font());
    const QMargins pad = padding();
    // The text width is clamped to at least 1 so the bounding rect never gets a zero or negative
    // width. The 100000 px height only stops the wrapped text from being clipped while it is
    // measured.
    const int textWidth = qMax(1, width - pad.left() - pad.right() - symbolExtent());
    const QRect bounds = metrics.boundingRect(QRect(0, 0, textWidth, 100000), wrapFlags, text());
    return pad.top() + qMax(bounds.height(), qMax(metrics.height(), qCeil(symbolSide()))) + pad.bottom();
}

void Button::changeEvent(QEvent* event) {
    // A change to the enabled state switches to the disabled colours in paintEvent, so it needs a
    // repaint.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    QAbstractButton::changeEvent(event);
}

void Button::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const bool pressed = isDown();

    QColor background = Qt::transparent;
    QColor foreground;
    switch (m_style) {
    case ButtonStyle::plain:
        foreground = enabled ? m_tint : color(SystemColor::tertiaryLabel);
        if (pressed)
            foreground = withOpacity(foreground, 0.4);
        break;
    case ButtonStyle::bordered:
        // Bordered: the tint at 12% opacity, 24% while pressed. Prominent: the solid tint,
        // darkened while pressed. Disabled, both use the same fill colour and tertiary text.
        background = enabled ? withOpacity(m_tint, pressed ? 0.24 : 0.12) : color(SystemColor::fill, 0.6);
        foreground = enabled ? m_tint : color(SystemColor::tertiaryLabel);
        break;
    case ButtonStyle::borderedProminent:
        background = enabled ? (pressed ? m_tint.darker(125) : m_tint) : color(SystemColor::fill, 0.6);
        foreground = enabled ? color(SystemColor::white) : color(SystemColor::tertiaryLabel);
        break;
    }
    // Plain keeps its transparent background, so no rounded rect is drawn for it.
    if (background.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

    const QMargins pad = padding();
    const QRect inner = rect().marginsRemoved(pad);
    const int extent = symbolExtent();
    const QFontMetrics metrics(font());
    const int textRoom = qMax(1, inner.width() - extent);
    const QRect textBounds = metrics.boundingRect(QRect(0, 0, textRoom, 100000), wrapFlags, text());
    // The content is the symbol plus the wrapped title's real width, at most textRoom. Non-plain
    // styles centre that block inside the padding, and plain styles keep it at the left.
    const int contentWidth = extent + qMin(textRoom, textBounds.width());
    int left = inner.left();
    if (m_style != ButtonStyle::plain)
        left += qMax(0, (inner.width() - contentWidth) / 2);

    if (extent > 0) {
        const qreal side = symbolSide();
        // Beside the first line of the title.
        const qreal top = inner.top() + (qMin(inner.height(), metrics.height()) - side) / 2.0 +
                          qMax(0, inner.height() - textBounds.height()) / 2.0;
        paintSymbol(painter, m_symbol, QRectF(left, top, side, side), foreground);
    }
    painter.setPen(foreground);
    const Qt::Alignment horizontal = m_style == ButtonStyle::plain ? Qt::AlignLeft : Qt::AlignHCenter;
    const QRect textRect(left + extent, inner.top(), contentWidth - extent, inner.height());
    painter.drawText(textRect, int(horizontal | Qt::AlignVCenter) | wrapFlags, text());
}

} // namespace velk
