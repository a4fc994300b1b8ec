/*
 * Holds the title, title display, scroll state and toolbar items that a navigation bar reads, and
 * emits navigationChanged only when one of them really changes. `setContent` replaces the single
 * content widget and, for a scroll area, tracks whether it has left its top.
 */
#include "Page.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velk {

Page::Page(QWidget* parent)
    : QWidget(parent) {}

// Items may be parented to a bar rather than to the page, so they are deleted explicitly; items
// already gone are null and skipped.
Page::~Page() {
    // Items shown in a bar are parented there; they belong to the page all the same.
    for (const QPointer<QWidget>& item : std::as_const(m_toolbarItems))
        delete item.data();
}

void Page::setContent(QWidget* content) {
    auto* column = qobject_cast<QVBoxLayout*>(layout());
    if (!column) {
        column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* previous = item->widget()) {
            // The old content is hidden at once and deleted later.
            previous->hide();
            previous->deleteLater();
        }
        delete item;
    }
    column->addWidget(content);
    // New content starts unscrolled, so a large title shows again.
    setContentScrolled(false);
    if (auto* list = qobject_cast<QAbstractScrollArea*>(content)) {
        connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this](int value) { setContentScrolled(value > 0); });
    }
}

void Page::setContentScrolled(bool scrolled) {
    if (scrolled == m_contentScrolled)
        return;
    m_contentScrolled = scrolled;
    emit navigationChanged();
}

void Page::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    emit navigationChanged();
}

void Page::setTitleDisplay(TitleDisplay display) {
    if (display == m_titleDisplay)
        return;
    m_titleDisplay = display;
    emit navigationChanged();
}

void Page::addToolbarItem(QWidget* item) {
    // Parented to the page and hidden until a bar takes it.
    item->setParent(this);
    item->hide();
    m_toolbarItems.append(item);
    emit navigationChanged();
}

QList<QWidget*> Page::toolbarItems() const {
    QList<QWidget*> items;
    for (const QPointer<QWidget>& item : m_toolbarItems)
        if (item)
            items.append(item.data());
    return items;
}

} // namespace velk
