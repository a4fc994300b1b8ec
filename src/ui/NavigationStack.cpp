/*
 * Keeps a list of page entries in step with a QStackedWidget, with a bar and a large title label
 * above it. `add` puts a page into the stack, watches its destruction and its navigationChanged
 * signal, parks the covered page's toolbar items back on that page and makes the new page current.
 * `pop`, and `pageDestroyed` for a page deleted elsewhere, take an entry out, show the page below,
 * refresh the bar and run the entry's onPopped. `refreshBar` turns the top page's title, title
 * display, scroll state and toolbar items into what the bar and the large title show.
 */
#include "NavigationStack.h"

#include "Button.h"
#include "Label.h"
#include "Overlay.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velk {

// The bar itself: Back at the leading edge, toolbar items at the trailing edge and the inline
// title centred between them.
class NavigationBar : public QWidget {
public:
    static constexpr int barHeight = 44;
    static constexpr int margin = 8;

    // Back keeps a fixed size because `layoutBar` places it by its size hint, and the title never
    // wraps because `layoutBar` elides it to one line.
    explicit NavigationBar(QWidget* parent)
        : QWidget(parent)
        , m_back(new Button(QStringLiteral("chevron.left"), QStringLiteral("Back"), ButtonStyle::plain, this))
        , m_title(new Label(QString(), TextStyle::headline, SystemColor::label, this))
        , m_trailing(new QWidget(this))
        , m_trailingLayout(new QHBoxLayout(m_trailing)) {
        setFixedHeight(barHeight);
        m_back->setObjectName(QStringLiteral("navigationBack"));
        m_back->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_title->setWordWrap(false);
        m_title->setAlignment(Qt::AlignCenter);
        m_trailingLayout->setContentsMargins(0, 0, 0, 0);
        m_trailingLayout->setSpacing(16);
    }

    Button* back() const { return m_back; }

    void setInlineTitle(const QString& title) {
        m_fullTitle = title;
        layoutBar();
    }
    QString inlineTitle() const { return m_fullTitle; }

    // `takeAt` deletes only the layout items, not the widgets; the old items stay under
    // `m_trailing` until `add` or `pop` moves them back to their page, which owns them.
    void setItems(const QList<QWidget*>& items) {
        while (QLayoutItem* item = m_trailingLayout->takeAt(0))
            delete item;
        for (QWidget* widget : items) {
            widget->setParent(m_trailing);
            m_trailingLayout->addWidget(widget);
            widget->show();
        }
        layoutBar();
    }

    // The title gets the same inset on both sides, so it stays centred in the bar whatever sits at
    // either edge. For example, with a width of 375, Back at 80x30 and items at 60x30: Back goes
    // to (8, 7), the items to x = 375 - 8 - 8 - 60 = 299, side = max(88, 76) + 8 = 96, and the
    // title gets x = 96 with room = 375 - 192 = 183.
    void layoutBar() {
        const int middle = barHeight / 2;
        // `isVisibleTo` rather than `isVisible`, so a hidden Back takes no room even before the
        // bar itself is shown.
        const QSize backSize = m_back->isVisibleTo(this) ? m_back->sizeHint() : QSize(0, 0);
        m_back->setGeometry(margin, middle - backSize.height() / 2, backSize.width(), backSize.height());
        const QSize trailingSize = m_trailing->sizeHint();
        m_trailing->setGeometry(width() - margin - 8 - trailingSize.width(),
                                middle - trailingSize.height() / 2, trailingSize.width(),
                                trailingSize.height());
        const int side = qMax(margin + backSize.width(), margin + 8 + trailingSize.width()) + 8;
        const int room = qMax(0, width() - 2 * side);
        // Elides from `m_fullTitle`, not from the label's text, so a wider bar brings back the
        // full title.
        m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, room));
        m_title->setGeometry(side, 0, room, barHeight);
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutBar(); }

private:
    Button* m_back;
    Label* m_title;
    QWidget* m_trailing;
    QHBoxLayout* m_trailingLayout;
    QString m_fullTitle;
};

// Adds the root with `add`, not `push`, so no topChanged is emitted while the stack is being
// built.
NavigationStack::NavigationStack(Page* root, QWidget* parent)
    : QWidget(parent)
    , m_bar(new NavigationBar(this))
    , m_largeTitle(
          new Label(QString(), textFont(TextStyle::largeTitle, FontWeight::bold), color(SystemColor::label)))
    , m_pages(new QStackedWidget) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    auto* titleRow = new QVBoxLayout;
    titleRow->setContentsMargins(16, 0, 16, 8);
    titleRow->addWidget(m_largeTitle);
    column->addLayout(titleRow);
    column->addWidget(m_pages, 1);
    // A long title wraps rather than being cut.
    m_largeTitle->setWordWrap(true);
    m_largeTitle->setObjectName(QStringLiteral("largeTitle"));

    connect(m_bar->back(), &QAbstractButton::clicked, this, [this] { pop(); });
    add(root, {});
}

// Without these disconnects, pages destroyed when the QWidget base deletes its children would
// still reach `pageDestroyed`, after this class's part is gone.
NavigationStack::~NavigationStack() {
    // Everything presented from these pages goes first, while the pages are still whole.
    Overlay::dismissAllPresentedBy(this);
    for (Entry& entry : m_entries) {
        disconnect(entry.destroyed);
        disconnect(entry.changed);
    }
    m_entries.clear();
}

void NavigationStack::add(Page* page, std::function<void()> onPopped) {
    Q_ASSERT(page);
    Entry entry;
    entry.page = page;
    entry.raw = page;
    entry.onPopped = std::move(onPopped);
    m_pages->addWidget(page);
    entry.destroyed = connect(page, &QObject::destroyed, this, &NavigationStack::pageDestroyed);
    // A change on a covered page is ignored here; `pop` refreshes the bar once that page is on top
    // again.
    entry.changed = connect(page, &Page::navigationChanged, this, [this, page] {
        if (page == top())
            refreshBar();
    });
    // At this point `top()` is still the page being covered, because the new entry is appended
    // only afterwards. Its items go back to it, hidden, so that `setItems` for the new page does
    // not leave them in the bar.
    if (Page* covered = top())
        for (QWidget* item : covered->toolbarItems()) {
            item->hide();
            item->setParent(covered);
        }
    m_entries.append(std::move(entry));
    m_pages->setCurrentWidget(page);
    refreshBar();
}

void NavigationStack::push(Page* page, std::function<void()> onPopped) {
    add(page, std::move(onPopped));
    emit topChanged();
}

bool NavigationStack::pop() {
    if (m_entries.size() <= 1)
        return false;
    Entry entry = m_entries.takeLast();
    // The destroyed connection is cut before deleteLater, so `pageDestroyed` never handles a page
    // that was already popped.
    disconnect(entry.destroyed);
    disconnect(entry.changed);
    Page* page = entry.page;
    // Overlays presented from the page are closed while the page is still whole.
    Overlay::dismissAllPresentedBy(page);
    for (QWidget* item : page->toolbarItems()) {
        item->hide();
        item->setParent(page);
    }
    // The page below becomes current before the popped page is removed, so the stacked widget does
    // not choose its own replacement.
    m_pages->setCurrentWidget(top());
    m_pages->removeWidget(page);
    page->hide();
    page->deleteLater();
    refreshBar();
    // onPopped runs after the bar already shows the new top page.
    if (entry.onPopped)
        entry.onPopped();
    emit topChanged();
    return true;
}

// Ends when `pop` returns false at depth 1.
void NavigationStack::popToRoot() {
    while (pop()) {
    }
}

// The deleted page can sit at any depth. With depth 3 and the middle page deleted, the top page
// stays the same, but the bar is still refreshed, that page's onPopped runs and topChanged is
// emitted. If the root goes, `top()` may be null and the bar is cleared.
void NavigationStack::pageDestroyed(QObject* object) {
    // A page deleted by someone else leaves the stack as if popped.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (static_cast<QObject*>(m_entries[i].raw) != object)
            continue;
        Entry entry = m_entries.takeAt(i);
        disconnect(entry.changed);
        if (Page* now = top())
            m_pages->setCurrentWidget(now);
        refreshBar();
        if (entry.onPopped)
            entry.onPopped();
        emit topChanged();
        return;
    }
}

Page* NavigationStack::root() const {
    return m_entries.isEmpty() ? nullptr : m_entries.first().page.data();
}

Page* NavigationStack::top() const {
    return m_entries.isEmpty() ? nullptr : m_entries.last().page.data();
}

// Entries whose page pointer has already been cleared are left out.
QList<Page*> NavigationStack::pages() const {
    QList<Page*> list;
    for (const Entry& entry : m_entries)
        if (entry.page)
            list.append(entry.page.data());
    return list;
}

QAbstractButton* NavigationStack::backButton() const {
    return m_bar->back();
}

QString NavigationStack::shownTitle() const {
    return m_largeTitle->isVisibleTo(this) ? m_largeTitle->text() : m_bar->inlineTitle();
}

void NavigationStack::refreshBar() {
    Page* page = top();
    // Back shows whenever more than the root is on the stack.
    m_bar->back()->setVisible(m_entries.size() > 1);
    const QString title = page ? page->title() : QString();
    // A large title stands above the list until the list is scrolled; then it sits in the bar.
    const bool large = page && page->titleDisplay() == Page::TitleDisplay::large && !page->contentScrolled();
    m_largeTitle->setText(title);
    // An empty title hides the large label rather than leaving an empty row.
    m_largeTitle->setVisible(large && !title.isEmpty());
    m_bar->setInlineTitle(large ? QString() : title);
    m_bar->setItems(page ? page->toolbarItems() : QList<QWidget*>());
}

// Walks up the parent chain starting at `widget` itself; the const_cast is needed because
// qobject_cast here takes a non-const pointer.
NavigationStack* NavigationStack::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<NavigationStack*>(const_cast<QWidget*>(w)))
            return stack;
    return nullptr;
}

} // namespace velk
