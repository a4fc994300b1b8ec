#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QString>
#include <QWidget>

class QPainter;

namespace velk {

// Symbols by the names the screens use ("play.fill", "lock.fill", "checkmark.circle.fill", ...),
// drawn from a table of our own. An unknown name draws nothing: `symbolPath` is empty,
// `paintSymbol` paints nothing and returns false, `symbolIcon` is a null icon.
//
// Buttons and SymbolLabel take a symbol name directly; use these for anything else:
//     auto* mark = new SymbolView(QStringLiteral("checkmark.circle.fill"), color(SystemColor::green), 22);

// Whether the table has a symbol of that name.
bool hasSymbol(const QString& name);
// Every name in the table.
QStringList symbolNames();
// The symbol as one filled outline in a 24 x 24 box; empty for an unknown name.
QPainterPath symbolPath(const QString& name);
// Fills the symbol into `box` (kept square and centred) in `colour`; false for an unknown name.
bool paintSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour);
// The symbol as an icon of any size, drawn in `colour` (faded when disabled).
QIcon symbolIcon(const QString& name, const QColor& colour);

// A widget that shows one symbol at a fixed size in points.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(const QString& name, const QColor& colour, qreal size, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    void setColor(const QColor& colour);
    void setSymbolSize(qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QColor m_colour;
    qreal m_size;
};

} // namespace velk
