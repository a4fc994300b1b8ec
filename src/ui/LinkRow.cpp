/*
 * Builds a tappable row from a content widget and a trailing chevron laid out side by side, and
 * routes each click through follow, which emits activated and then, if a destination is set,
 * pushes a freshly made page onto the enclosing NavigationStack. Size queries defer to the row's
 * layout, kept at least 44 high, and the row paints only its pressed highlight.
 */
#include "LinkRow.h"

#include "Label.h"
#include "NavigationStack.h"
#include "Symbols.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace velk {

namespace {

constexpr int chevronSide = 13;
constexpr int chevronSpacing = 10;
constexpr int trailingMargin = 14;
// Keeps the header's trailingRoom, used by list sections to align accessories, equal to the
// margins set here.
static_assert(LinkRow::trailingRoom == trailingMargin + chevronSide + chevronSpacing);

} // namespace

LinkRow::LinkRow(QWidget* content, QWidget* parent)
    : QAbstractButton(parent)
    , m_content(content)
    , m_chevron(
          new SymbolView(QStringLiteral("chevron.right"), color(SystemColor::tertiaryLabel), chevronSide)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 11, trailingMargin, 11);
    row->setSpacing(chevronSpacing);
    row->addWidget(content, 1);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // A row that stops being a link keeps its content where it was.
    QSizePolicy chevronPolicy = m_chevron->sizePolicy();
    chevronPolicy.setRetainSizeWhenHidden(true);
    m_chevron->setSizePolicy(chevronPolicy);
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(44);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets content that wraps, such as a long title, make the row taller at narrow widths.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, &LinkRow::follow);
}

LinkRow::LinkRow(const QString& title, QWidget* parent)
    : LinkRow(new Label(title, TextStyle::body), parent) {
    setText(title);
}

void LinkRow::setDestination(std::function<Page*()> makePage) {
    m_makePage = std::move(makePage);
}

void LinkRow::setLinkEnabled(bool enabled) {
    m_linkEnabled = enabled;
    m_chevron->setVisible(enabled);
    setFocusPolicy(enabled ? Qt::TabFocus : Qt::NoFocus);
    update();
}

void LinkRow::follow() {
    if (!m_linkEnabled)
        return;
    emit activated();
    // A row without a destination still emits activated.
    if (!m_makePage)
        return;
    // Outside any NavigationStack the page is never made.
    if (NavigationStack* stack = NavigationStack::of(this))
        stack->push(m_makePage());
}

QSize LinkRow::sizeHint() const {
    return layout()->sizeHint().expandedTo(minimumSize());
}

QSize LinkRow::minimumSizeHint() const {
    return layout()->minimumSize().expandedTo(minimumSize());
}

bool LinkRow::hasHeightForWidth() const {
    return layout()->hasHeightForWidth();
}

int LinkRow::heightForWidth(int width) const {
    return qMax(minimumHeight(), layout()->totalHeightForWidth(width));
}

bool LinkRow::hitButton(const QPoint& pos) const {
    // A disabled link never registers a press, so it neither highlights nor emits clicked.
    return m_linkEnabled && rect().contains(pos);
}

void LinkRow::paintEvent(QPaintEvent*) {
    // The row is transparent unless pressed.
    if (!isDown())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), color(SystemColor::highlight));
}

} // namespace velk
