#pragma once

#include <QAbstractButton>
#include <functional>

namespace velk {

class Page;
class SymbolView;

// Set to true on a row that ends in an accessory of its own (a status chip): a list section then
// keeps the room of a link's chevron beside it, so the accessories of plain rows and link rows
// stand in one column.
inline constexpr char alignsWithLinksProperty[] = "velkAlignsWithLinks";

// A list row that leads somewhere: its content (any widget, or a text) with a disclosure chevron
// at the trailing edge; a tap emits `activated` and, when a destination is set, pushes a new page
// made by it onto the enclosing NavigationStack. `setLinkEnabled(false)` makes it a plain row
// (no chevron, though its room is kept; taps do nothing) without rebuilding it, e.g. a test row that stops
// being a link once the test has passed.
//     auto* link = section->addRow(new LinkRow(QStringLiteral("Operator and shop")));
//     link->setDestination([&env] { return new OperatorView(env); });
class LinkRow : public QAbstractButton {
    Q_OBJECT

public:
    explicit LinkRow(QWidget* content, QWidget* parent = nullptr);
    // A row whose content is `title` in the body style.
    explicit LinkRow(const QString& title, QWidget* parent = nullptr);

    // From the content's trailing edge to the row's: the chevron, the space before it and the margin.
    static constexpr int trailingRoom = 14 + 13 + 10;

    QWidget* content() const { return m_content; }
    // Made anew at every activation.
    void setDestination(std::function<Page*()> makePage);
    bool isLinkEnabled() const { return m_linkEnabled; }
    void setLinkEnabled(bool enabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    void activated();

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QWidget* m_content;
    SymbolView* m_chevron;
    std::function<Page*()> m_makePage;
    bool m_linkEnabled = true;
};

} // namespace velk
