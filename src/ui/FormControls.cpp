/*
 * Builds the app's form controls on the standard Qt widgets. TextField keeps its plain or rounded
 * look in a dynamic property that the style sheet reads on polish. It hides its placeholder by
 * painting it transparent, so the text itself stays. CaptionedField filters its field's resize,
 * font and style events and refits on each: when the placeholder does not fit, it hides it, frames
 * the field and shows the text as a caption below. Slider maps a double range onto integer steps
 * and uses a flag so that setPosition emits nothing. ProgressBar and Toggle keep their values in
 * range and paint their own look.
 */
#include "FormControls.h"

#include "Label.h"

#include <QFocusEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtMath>

namespace velk {

namespace {

// The slider's integer resolution: 10000 steps across the range, so a 0 to 1 slider moves in units
// of 0.0001. The single step is 100 (1%) and the page step 1000 (10%).
constexpr int sliderSteps = 10000;
// Switch size in pixels, shared by painting, the size hint and the room left for the title.
constexpr int switchWidth = 51;
constexpr int switchHeight = 31;

} // namespace

TextField::TextField(const QString& placeholder, Look look, QWidget* parent)
    : QLineEdit(parent)
    , m_look(look) {
    setPlaceholderText(placeholder);
    // The style sheet draws the rounded border from this property; setFramed changes it later and
    // isFramed reads it.
    setProperty("roundedBorder", look == Look::roundedBorder);
    styleControl(*this, StyledControl::textField);
    setFont(textFont(TextStyle::body));
    setClearButtonEnabled(false);
}

void TextField::setText(const QString& text) {
    QLineEdit::setText(text);
    // Set while the operator is elsewhere: the start of the text shows, not its end.
    if (!hasFocus())
        setCursorPosition(0);
}

void TextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Left alone, a field shows the start of its text (a context menu is not leaving it).
    if (event->reason() != Qt::PopupFocusReason)
        setCursorPosition(0);
}

void TextField::setTextStyle(TextStyle style) {
    setFont(textFont(style));
}

bool TextField::placeholderFits() const {
    // The room QLineEdit gives its placeholder: the contents without the text margins and its
    // two-point margin on each side.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    // Worked example: contents 200 wide leave a room of 196. The placeholder fits when elidedText
    // returns it unchanged, that is, when no ellipsis was needed.
    const int room = contents.width() - 4;
    return fontMetrics().elidedText(placeholderText(), Qt::ElideRight, room) == placeholderText();
}

void TextField::setPlaceholderShown(bool shown) {
    // The early return keeps repeated fit() passes from resetting the palette each time.
    if (shown == m_placeholderShown)
        return;
    m_placeholderShown = shown;
    applyPlaceholderColour();
}

void TextField::applyPlaceholderColour() {
    QPalette colours = palette();
    // Hidden by colour alone: placeholderText() keeps its value for the caption and for
    // placeholderFits.
    colours.setColor(QPalette::PlaceholderText,
                     m_placeholderShown ? color(SystemColor::placeholder) : QColor(Qt::transparent));
    setPalette(colours);
}

void TextField::setFramed(bool framed) {
    // A field made with the rounded border stays framed: setFramed(false) changes nothing for it.
    framed = framed || m_look == Look::roundedBorder;
    if (framed == isFramed())
        return;
    setProperty("roundedBorder", framed);
    // The style sheet reads the property when the field is polished, and sets the palette anew.
    style()->unpolish(this);
    style()->polish(this);
    // Polishing replaces the palette, so the placeholder colour has to be written again after it;
    // otherwise a hidden placeholder would show again.
    applyPlaceholderColour();
    update();
}

bool TextField::isFramed() const {
    return property("roundedBorder").toBool();
}

CaptionedField::CaptionedField(TextField* field, QWidget* parent)
    : QWidget(parent)
    , m_field(field)
    , m_caption(new Label(field->placeholderText(), TextStyle::caption, SystemColor::secondaryLabel)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(field);
    column->addWidget(m_caption);
    m_caption->setObjectName(QStringLiteral("placeholderCaption"));
    // The filter sees the field's events first, so fit() reruns whenever the field's width, font
    // or style changes.
    field->installEventFilter(this);
    fit();
}

bool CaptionedField::eventFilter(QObject* watched, QEvent* event) {
    // A FontChange alters the text width. A StyleChange comes from setFramed's re-polish, which
    // m_fitting turns away.
    if (watched == m_field && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange ||
                               event->type() == QEvent::StyleChange))
        fit();
    // The base result is returned, so the field still gets every event.
    return QWidget::eventFilter(watched, event);
}

void CaptionedField::fit() {
    // The frame's own style change comes back here: the look was judged before it changed.
    if (m_fitting)
        return;
    m_fitting = true;
    const bool fits = m_field->placeholderFits();
    m_field->setPlaceholderShown(fits);
    // Without its placeholder a borderless field is a blank band: its frame shows where to type.
    m_field->setFramed(!fits);
    m_caption->setText(m_field->placeholderText());
    m_caption->setVisible(!fits);
    m_fitting = false;
}

Slider::Slider(double minimum, double maximum, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , m_minimum(minimum)
    , m_maximum(maximum) {
    // Integers 0 to sliderSteps stand for the range from m_minimum to m_maximum.
    setRange(0, sliderSteps);
    setSingleStep(sliderSteps / 100);
    setPageStep(sliderSteps / 10);
    setMinimumHeight(30);
    styleControl(*this, StyledControl::slider);
    // Focused by a click or Tab, never by the wheel (see wheelEvent).
    setFocusPolicy(Qt::StrongFocus);
    // Turns valueChanged into moved(double), except while setPosition holds m_setting.
    connect(this, &QSlider::valueChanged, this, [this] {
        if (!m_setting)
            emit moved(position());
    });
}

double Slider::position() const {
    // Example: with a range of 0 to 1, value 2500 gives 0.25; with a range of -1 to 1, value 7500
    // gives -1 + 2 × 0.75 = 0.5.
    return m_minimum + (m_maximum - m_minimum) * double(value()) / double(sliderSteps);
}

void Slider::setPosition(double position) {
    const double span = m_maximum - m_minimum;
    // A zero span maps every position to step 0. Positions outside the range are clamped. Example:
    // range 0 to 1, position 0.33333 gives qRound(3333.3) = 3333.
    const double fraction = span == 0 ? 0 : (position - m_minimum) / span;
    // setValue emits valueChanged synchronously in the same thread, so the flag is still set while
    // the lambda runs.
    m_setting = true;
    setValue(qRound(qBound(0.0, fraction, 1.0) * sliderSteps));
    m_setting = false;
}

// Unfocused, the wheel scrolls the list the slider is in instead of moving it.
void Slider::wheelEvent(QWheelEvent* event) {
    if (hasFocus())
        QSlider::wheelEvent(event);
    else
        event->ignore();
}

ProgressBar::ProgressBar(QWidget* parent)
    : QProgressBar(parent) {
    setTextVisible(false);
    styleControl(*this, StyledControl::progressBar);
    setFixedHeight(4);
    // A range of 0 to 1 at value 0 shows an empty bar; a range of 0 to 0 would make QProgressBar
    // show its busy indicator instead.
    setRange(0, 1);
    setValue(0);
}

void ProgressBar::setProgress(int done, int total) {
    // A total of 0 or less becomes 1, so the range never collapses to 0 to 0. Examples: (3, 14)
    // gives 3 of 14; (20, 14) is clamped to 14; (2, 0) gives a range of 0 to 1 at value 1, a full
    // bar.
    setRange(0, qMax(1, total));
    setValue(qBound(0, done, qMax(1, total)));
}

Toggle::Toggle(const QString& title, QWidget* parent)
    : QAbstractButton(parent) {
    setText(title);
    setCheckable(true);
    setFont(textFont(TextStyle::body));
    // Tab focus only: a click toggles the switch without taking focus.
    setFocusPolicy(Qt::TabFocus);
    // Without a title the switch keeps a fixed width. With one, it can widen and asks for
    // height-for-width, so the title can wrap.
    QSizePolicy policy(title.isEmpty() ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(!title.isEmpty());
    setSizePolicy(policy);
}

int Toggle::heightForWidth(int width) const {
    // The title's room is the width minus the switch and a 12-pixel gap, at least 1. Example:
    // width 300 leaves 237.
    const int textWidth = qMax(1, width - switchWidth - 12);
    const QRect text =
        fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, this->text());
    return qMax(switchHeight, text.height());
}

QSize Toggle::sizeHint() const {
    // One unwrapped line of title plus the gap and the switch; with no title, just the switch.
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 12;
    return QSize(textWidth + switchWidth, qMax(switchHeight, fontMetrics().height()));
}

void Toggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track sits at the right edge, vertically centred; the title gets what lies left of it,
    // less the gap.
    const QRectF track(width() - switchWidth, (height() - switchHeight) / 2.0, switchWidth, switchHeight);
    if (!text().isEmpty()) {
        painter.setPen(color(isEnabled() ? SystemColor::label : SystemColor::tertiaryLabel));
        painter.drawText(QRectF(0, 0, track.left() - 12, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
    }
    QColor on = color(SystemColor::green);
    if (!isEnabled())
        on = withOpacity(on, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? on : color(SystemColor::fill));
    painter.drawRoundedRect(track, switchHeight / 2.0, switchHeight / 2.0);
    // The knob is 27 pixels across, inset 2 pixels. Off it sits at track.left() + 2; on at
    // track.right() - 29, which for a 51-wide track is 22 pixels further right.
    const qreal knob = switchHeight - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    // A faint dark disc half a pixel lower than the white knob acts as its shadow.
    painter.setBrush(QColor(0, 0, 0, 30));
    painter.drawEllipse(QRectF(x, track.top() + 2.5, knob, knob));
    painter.setBrush(color(SystemColor::white));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace velk
