/*
 * Draws a modal card that shows a message over a dimmed window, or a group of actions fixed to the
 * bottom edge with the cancel action in its own card below them. The constructor picks one of the
 * two builders by kind. Both builders create their buttons through makeButton, which wires each
 * click to press(index); press dismisses the overlay first and then runs that button's action.
 * Escape and clicks outside the panel are sent to the cancel button, if there is one. resizeEvent
 * places m_panel again each time the overlay changes size.
 */
#include "Alert.h"

#include "Label.h"
#include "Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace velk {

namespace {

// A card alert is at most this wide; titlesFitSideBySide also uses half of this width.
constexpr int alertWidth = 270;
constexpr int dialogMaxWidth = 500;
constexpr int dialogMargin = 8;

// A white rounded card.
class Card : public QWidget {
public:
    explicit Card(qreal radius)
        : m_radius(radius) {}

protected:
    // Fills the whole widget with the cell background, rounded by the radius given at
    // construction; nothing else is drawn.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(SystemColor::cellBackground));
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    qreal m_radius;
};

// One action: centred text over the whole width, a hairline above it (and at its left when it
// stands beside another).
class ActionButton : public QAbstractButton {
public:
    ActionButton(const QString& title, AlertButton::Role role, const QFont& font, int height, bool lineTop,
                 bool lineLeft)
        : m_role(role)
        , m_height(height)
        , m_lineTop(lineTop)
        , m_lineLeft(lineLeft) {
        setText(title);
        setFont(font);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The width is the title plus 32 px of slack; the height is fixed at whatever the caller asks
    // for (44 in an alert, 57 in a dialog).
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(text()) + 32, m_height); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // While the button is held down, it is tinted with the highlight colour at 0.6 opacity,
        // under the hairlines and the text.
        if (isDown())
            painter.fillRect(rect(), color(SystemColor::highlight, 0.6));
        if (m_lineTop)
            painter.fillRect(QRect(0, 0, width(), 1), color(SystemColor::separator));
        if (m_lineLeft)
            painter.fillRect(QRect(0, 0, 1, height()), color(SystemColor::separator));
        // Destructive titles are drawn red and every other role blue; the cancel role differs only
        // by the semibold font makeButton chose.
        painter.setPen(
            color(m_role == AlertButton::Role::destructive ? SystemColor::red : SystemColor::blue));
        painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, text());
    }

private:
    AlertButton::Role m_role;
    int m_height;
    bool m_lineTop;
    bool m_lineLeft;
};

} // namespace

Alert::Alert(Kind kind, QWidget* presenter, const QString& title, const QString& message,
             QList<AlertButton> buttons)
    : Overlay(presenter, {}, color(SystemColor::dim))
    , m_kind(kind)
    , m_title(title)
    , m_message(message)
    , m_buttons(std::move(buttons)) {
    // Only a card alert gets the implicit OK. Because its role is cancel, Escape can close it. A
    // confirmation dialog given no buttons gets none, and only Escape or an outside click
    // dismisses it.
    if (m_buttons.isEmpty() && kind == Kind::alert)
        m_buttons.append({QStringLiteral("OK"), AlertButton::Role::cancel, {}});
    if (kind == Kind::alert)
        buildAlert();
    else
        buildConfirmationDialog();
}

Alert* Alert::present(QWidget* presenter, const QString& title, const QString& message,
                      QList<AlertButton> buttons) {
    auto* alert = new Alert(Kind::alert, presenter, title, message, std::move(buttons));
    alert->open();
    return alert;
}

Alert* Alert::presentConfirmationDialog(QWidget* presenter, const QString& title, const QString& message,
                                        QList<AlertButton> buttons) {
    auto* alert = new Alert(Kind::confirmationDialog, presenter, title, message, std::move(buttons));
    alert->open();
    return alert;
}

QAbstractButton* Alert::makeButton(int index, bool inDialog, bool lineTop) {
    const AlertButton& spec = m_buttons[index];
    const bool cancel = spec.role == AlertButton::Role::cancel;
    // The cancel button is drawn semibold in both layouts. Dialog buttons use the larger title3
    // style, alert buttons use body.
    const QFont face = inDialog
                           ? textFont(TextStyle::title3, cancel ? FontWeight::semibold : FontWeight::regular)
                           : textFont(TextStyle::body, cancel ? FontWeight::semibold : FontWeight::regular);
    // Only the second button of a side-by-side alert row draws a left hairline, which forms the
    // divider between the two halves. m_sideBySide must already be set when this runs.
    const bool sideBySide = !inDialog && m_sideBySide && index == 1;
    auto* button = new ActionButton(spec.title, spec.role, face, inDialog ? 57 : 44, lineTop, sideBySide);
    // The lambda captures the index, not the spec, so press reads m_buttons again at click time.
    connect(button, &QAbstractButton::clicked, this, [this, index] { press(index); });
    m_buttonWidgets.append(button);
    return button;
}

void Alert::buildAlert() {
    auto* card = new Card(14);
    card->setParent(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(16, 19, 16, 17);
    texts->setSpacing(4);
    if (!m_title.isEmpty()) {
        auto* title = new Label(m_title, TextStyle::headline);
        title->setAlignment(Qt::AlignHCenter);
        texts->addWidget(title);
    }
    if (!m_message.isEmpty()) {
        auto* message = new Label(m_message, TextStyle::footnote);
        message->setAlignment(Qt::AlignHCenter);
        texts->addWidget(message);
    }
    column->addLayout(texts);

    // This must be worked out before the loop below, because makeButton reads m_sideBySide.
    // Exactly two buttons with short titles share one horizontal row; any other count is stacked.
    m_sideBySide = m_buttons.size() == 2 && titlesFitSideBySide();
    QBoxLayout* row =
        m_sideBySide ? static_cast<QBoxLayout*>(new QHBoxLayout) : static_cast<QBoxLayout*>(new QVBoxLayout);
    row->setSpacing(0);
    for (int i = 0; i < m_buttons.size(); ++i)
        row->addWidget(makeButton(i, false, true));
    column->addLayout(row);
    m_panel = card;
}

void Alert::buildConfirmationDialog() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    // The 8 px spacing is the gap between the actions card and the separate cancel card.
    column->setSpacing(8);

    auto* group = new Card(14);
    auto* groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groupColumn->setSpacing(0);
    if (!m_title.isEmpty() || !m_message.isEmpty()) {
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(16, 14, 16, 14);
        texts->setSpacing(4);
        if (!m_title.isEmpty()) {
            auto* title = new Label(m_title, textFont(TextStyle::footnote, FontWeight::semibold),
                                    color(SystemColor::secondaryLabel));
            title->setAlignment(Qt::AlignHCenter);
            texts->addWidget(title);
        }
        if (!m_message.isEmpty()) {
            auto* message = new Label(m_message, TextStyle::footnote, SystemColor::secondaryLabel);
            message->setAlignment(Qt::AlignHCenter);
            texts->addWidget(message);
        }
        groupColumn->addLayout(texts);
    }
    // The first button with the cancel role is left out of the group and placed in its own card;
    // any later cancel-role buttons stay in the group.
    const int cancel = cancelIndex();
    // When there is no title or message, the first action has no hairline above it, because it
    // starts the card. Every later action gets one.
    bool lineTop = !m_title.isEmpty() || !m_message.isEmpty();
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (i == cancel)
            continue;
        groupColumn->addWidget(makeButton(i, true, lineTop));
        lineTop = true;
    }
    column->addWidget(group);
    if (cancel >= 0) {
        auto* cancelCard = new Card(14);
        auto* cancelColumn = new QVBoxLayout(cancelCard);
        cancelColumn->setContentsMargins(0, 0, 0, 0);
        // The cancel card holds one button, so it has no hairline.
        QAbstractButton* button = makeButton(cancel, true, false);
        cancelColumn->addWidget(button);
        column->addWidget(cancelCard);
    }
    m_panel = panel;
}

bool Alert::titlesFitSideBySide() const {
    // Two buttons share a row only when each title fits on one line of half the card.
    for (const AlertButton& button : m_buttons) {
        // Every title is measured in semibold body, the heavier of the two alert weights, so the
        // test holds for the cancel button too. The limit is 270 / 2 - 16 = 119 px.
        const QFontMetrics metrics(textFont(TextStyle::body, FontWeight::semibold));
        if (metrics.horizontalAdvance(button.title) > alertWidth / 2 - 16)
            return false;
    }
    return true;
}

int Alert::cancelIndex() const {
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].role == AlertButton::Role::cancel)
            return i;
    return -1;
}

void Alert::press(int index) {
    // Guards against a second press while the first is being handled, so no action runs twice.
    if (isDismissed())
        return;
    // The action is copied before dismiss(), so running it no longer depends on m_buttons.
    const std::function<void()> action = m_buttons[index].action;
    dismiss();
    if (action)
        action();
}

void Alert::escapePressed() {
    // With a cancel button, Escape behaves exactly like pressing it, including its action. Without
    // one, a dialog just dismisses and a card alert ignores the key.
    const int cancel = cancelIndex();
    if (cancel >= 0)
        press(cancel);
    else if (m_kind == Kind::confirmationDialog)
        dismiss();
}

void Alert::outsideClicked() {
    // Clicking outside a card alert does nothing; only a dialog treats it like Escape.
    if (m_kind == Kind::confirmationDialog)
        escapePressed();
}

QAbstractButton* Alert::button(const QString& title) const {
    for (QAbstractButton* button : m_buttonWidgets)
        if (button->text() == title)
            return button;
    return nullptr;
}

QList<QAbstractButton*> Alert::buttons() const {
    return m_buttonWidgets;
}

// Returns the panel's rectangle in overlay coordinates as set by resizeEvent, which the Overlay
// base compares against.
QRect Alert::panelGeometry() const {
    return m_panel->geometry();
}

void Alert::resizeEvent(QResizeEvent* event) {
    Overlay::resizeEvent(event);
    if (m_kind == Kind::alert) {
        // The width is clamped so that 8 px margins remain. In a 250 px wide window, w = min(270,
        // 234) = 234 and x = (250 - 234) / 2 = 8. The card is centred on both axes.
        const int w = qMin(alertWidth, width() - 2 * dialogMargin);
        // If the panel's layout gives no height for this width, the code falls back to the panel's
        // size hint.
        const int h =
            m_panel->heightForWidth(w) > 0 ? m_panel->heightForWidth(w) : m_panel->sizeHint().height();
        m_panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    } else {
        const int w = qMin(dialogMaxWidth, width() - 2 * dialogMargin);
        const int h =
            m_panel->heightForWidth(w) > 0 ? m_panel->heightForWidth(w) : m_panel->sizeHint().height();
        // A dialog sticks to the bottom. For a 400x800 window and a panel height of 200, w =
        // min(500, 384) = 384, x = 8 and y = 800 - 8 - 200 = 592.
        m_panel->setGeometry((width() - w) / 2, height() - dialogMargin - h, w, h);
    }
}

} // namespace velk
