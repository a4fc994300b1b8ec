#pragma once

#include "Page.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QStackedWidget;

namespace velk {

class Button;
class Label;
class NavigationBar;

// A navigation bar above a stack of pages: the app's main navigation, and the title bar of a
// sheet. The bar shows Back (when the top page is not the root), the top page's title (large
// below the bar, or inline in it) and its toolbar items.
//
//     auto* stack = new NavigationStack(new ChecklistView(env));
//     NavigationStack::of(row)->push(new ReportView(env));          // from any widget inside
//     m_deep = true;                                               // an "is presented" push:
//     stack->push(page, [this] { m_deep = false; });               // cleared when popped
//
// `push` takes ownership. `pop` (also what Back does) removes the top page, hides it, deletes it
// later (deleteLater, so a page may pop itself from its own button) and then runs that page's
// onPopped. The root page is never popped. Covered pages get hide events, uncovered ones show
// events. Sheets, covers and alerts presented from a popped page are closed with it.
class NavigationStack : public QWidget {
    Q_OBJECT

public:
    explicit NavigationStack(Page* root, QWidget* parent = nullptr);
    ~NavigationStack() override;

    void push(Page* page, std::function<void()> onPopped = {});
    // Removes the top page; false when only the root is left.
    bool pop();
    void popToRoot();

    Page* root() const;
    Page* top() const;
    int depth() const { return int(m_entries.size()); }
    QList<Page*> pages() const;

    // The Back button of the bar (for tests; the operator's way back).
    QAbstractButton* backButton() const;
    // The title as the bar shows it now, large or inline.
    QString shownTitle() const;

    // The stack that holds `widget` (itself included), or nullptr.
    static NavigationStack* of(const QWidget* widget);

signals:
    void topChanged();

private:
    struct Entry {
        QPointer<Page> page;
        Page* raw = nullptr; // to recognise the page in its destroyed signal
        std::function<void()> onPopped;
        QMetaObject::Connection destroyed;
        QMetaObject::Connection changed;
    };

    void add(Page* page, std::function<void()> onPopped);
    void pageDestroyed(QObject* page);
    void refreshBar();

    NavigationBar* m_bar;
    Label* m_largeTitle;
    QStackedWidget* m_pages;
    QList<Entry> m_entries;
};

} // namespace velk
