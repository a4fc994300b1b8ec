#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace velk {

// A screen that can stand on a NavigationStack: a widget with a title, how the title is shown and
// the toolbar items that the navigation bar shows at its trailing edge while the page is on top.
// Screens derive from it and set these in their constructor:
//     setTitle(QStringLiteral("Report"));                 // large by default
//     setContent(list);                                   // fills the page (e.g. an InsetGroupedList)
//     setTitleDisplay(Page::TitleDisplay::inlineTitle);   // small, centred in the bar
//     addToolbarItem(someButton);                         // the page owns it
// A page is an ordinary widget otherwise: it can also be embedded in another page (its title and
// toolbar items are then not shown). It gets show and hide events when it is uncovered or covered
// on the stack and is deleted when it is popped, so start probes in showEvent and stop them in
// hideEvent or the destructor.
class Page : public QWidget {
    Q_OBJECT

public:
    enum class TitleDisplay { large, inlineTitle };

    explicit Page(QWidget* parent = nullptr);
    ~Page() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    TitleDisplay titleDisplay() const { return m_titleDisplay; }
    void setTitleDisplay(TitleDisplay display);

    // Makes `content` fill the page, edge to edge (the page takes ownership). When the content is
    // a scrolling list, a large title collapses into the bar while the list is scrolled.
    void setContent(QWidget* content);
    // The content list is scrolled away from its top.
    bool contentScrolled() const { return m_contentScrolled; }

    // Adds an item (usually a plain Button) at the trailing end of the bar; the page owns it.
    void addToolbarItem(QWidget* item);
    QList<QWidget*> toolbarItems() const;

signals:
    // The title, its display, the toolbar items or whether the content is scrolled changed.
    void navigationChanged();

private:
    void setContentScrolled(bool scrolled);

    QString m_title;
    TitleDisplay m_titleDisplay = TitleDisplay::large;
    bool m_contentScrolled = false;
    QList<QPointer<QWidget>> m_toolbarItems;
};

} // namespace velk
