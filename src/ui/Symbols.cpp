/*
 * Builds symbol outlines as QPainterPaths in a 24x24 box, finds them by name in a static table,
 * caches each one after its first build, and scales it into any square to fill it. symbolPath,
 * paintSymbol, symbolIcon and SymbolView all go through cachedPath. An unknown name therefore
 * gives an empty path, false, a null icon or nothing painted. Strokes are turned into filled
 * regions with round caps and joins, so each symbol is painted by a single fillPath.
 */
#include "Symbols.h"

#include "Theme.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QtMath>
#include <functional>

namespace velk {

namespace {

// Drawing helpers, all in the 24 x 24 box of the table.
QPainterPath stroke(const QPainterPath& path, qreal width) {
    // Turns a line into the filled area it covers at that width, so lines and solid shapes can be
    // united or subtracted as regions.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path).simplified();
}

QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    auto it = points.begin();
    // At least one point is required, because begin() is dereferenced unconditionally.
    path.moveTo(*it);
    for (++it; it != points.end(); ++it)
        path.lineTo(*it);
    return path;
}

QPainterPath circle(QPointF centre, qreal radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath playFill() {
    QPainterPath triangle = polyline({{7.5, 4.5}, {19.5, 12}, {7.5, 19.5}});
    triangle.closeSubpath();
    // Uniting the triangle with its own 2-wide stroke rounds its corners and grows it by 1 unit
    // all round.
    return triangle.united(stroke(triangle, 2.0)).simplified();
}

QPainterPath lockFill() {
    QPainterPath body;
    body.addRoundedRect(QRectF(5, 10.5, 14, 10.5), 2.2, 2.2);
    QPainterPath shackle;
    shackle.moveTo(8.2, 11);
    shackle.lineTo(8.2, 7.8);
    // A half circle centred at (12, 7.8) with radius 3.8, from the left point over the top to the
    // right, joins the two legs.
    shackle.arcTo(QRectF(8.2, 4, 7.6, 7.6), 180, -180);
    shackle.lineTo(15.8, 11);
    return body.united(stroke(shackle, 2.2)).simplified();
}

QPainterPath checkmarkCircleFill() {
    const QPainterPath check = polyline({{7.4, 12.4}, {10.6, 15.6}, {16.8, 8.8}});
    // The check is cut out of the disc, so whatever lies behind the icon shows through it.
    return circle({12, 12}, 10).subtracted(stroke(check, 2.2));
}

QPainterPath xmarkOctagonFill() {
    QPainterPath octagon;
    for (int i = 0; i < 8; ++i) {
        // Corners at 22.5° plus multiples of 45° put flat edges at the top, bottom and sides.
        const qreal angle = qDegreesToRadians(22.5 + 45.0 * i);
        const QPointF corner(12 + 10.4 * qCos(angle), 12 + 10.4 * qSin(angle));
        i == 0 ? octagon.moveTo(corner) : octagon.lineTo(corner);
    }
    octagon.closeSubpath();
    octagon = octagon.united(stroke(octagon, 1.2)).simplified();
    QPainterPath cross = polyline({{8.6, 8.6}, {15.4, 15.4}});
    cross.addPath(polyline({{15.4, 8.6}, {8.6, 15.4}}));
    return octagon.subtracted(stroke(cross, 2.2));
}

QPainterPath arrowCounterclockwise() {
    // An open circle running clockwise from the top round to the upper left, with the head at
    // the top pointing left: the way of the arrow is counter-clockwise.
    QPainterPath arc;
    const QRectF ring(4.5, 5.5, 15, 15);
    arc.arcMoveTo(ring, 90);
    // The ring is centred at (12, 13) with radius 7.5; sweeping 290° clockwise from the top ends
    // at 160°, leaving a 70° gap at the upper left for the head.
    arc.arcTo(ring, 90, -290);
    QPainterPath head = polyline({{13.2, 1.9}, {8.4, 5.5}, {13.2, 9.1}});
    head.closeSubpath();
    return stroke(arc, 2.0).united(head.united(stroke(head, 1.0))).simplified();
}

QPainterPath barcodeViewfinder() {
    QPainterPath corners = polyline({{2.5, 7.5}, {2.5, 2.5}, {7.5, 2.5}});
    corners.addPath(polyline({{16.5, 2.5}, {21.5, 2.5}, {21.5, 7.5}}));
    corners.addPath(polyline({{21.5, 16.5}, {21.5, 21.5}, {16.5, 21.5}}));
    corners.addPath(polyline({{7.5, 21.5}, {2.5, 21.5}, {2.5, 16.5}}));
    QPainterPath bars = stroke(corners, 1.8);
    // Each pair is a bar's left x and its width; every bar runs from y 7 to 17.
    const qreal xs[][2] = {{6.5, 1.4}, {8.9, 0.7}, {10.6, 1.8}, {13.4, 0.7}, {15.0, 1.0}, {16.9, 0.7}};
    for (const auto& bar : xs) {
        QPainterPath rect;
        rect.addRect(QRectF(bar[0], 7, bar[1], 10));
        bars = bars.united(rect);
    }
    return bars.simplified();
}

QPainterPath sunMax() {
    QPainterPath rays;
    for (int i = 0; i < 8; ++i) {
        const qreal angle = qDegreesToRadians(45.0 * i);
        // Eight rays, one every 45°, run from radius 7.2 to 10.2, starting 3 units beyond the 4.2
        // ring.
        rays.addPath(polyline({{12 + 7.2 * qCos(angle), 12 + 7.2 * qSin(angle)},
                               {12 + 10.2 * qCos(angle), 12 + 10.2 * qSin(angle)}}));
    }
    QPainterPath disc = circle({12, 12}, 4.2);
    return stroke(disc, 1.8).united(stroke(rays, 1.8)).simplified();
}

QPainterPath moon() {
    // Removing an offset disc from a larger one leaves the crescent, which is then drawn only as
    // an outline.
    const QPainterPath crescent = circle({11.5, 12.5}, 8.5).subtracted(circle({17, 7.5}, 7));
    return stroke(crescent, 1.8);
}

QPainterPath chevronRight() {
    return stroke(polyline({{9, 4.5}, {16.5, 12}, {9, 19.5}}), 2.4);
}
QPainterPath chevronLeft() {
    return stroke(polyline({{15, 4.5}, {7.5, 12}, {15, 19.5}}), 2.4);
}

QPainterPath chevronUpChevronDown() {
    QPainterPath marks = polyline({{8, 9.5}, {12, 5.5}, {16, 9.5}});
    marks.addPath(polyline({{8, 14.5}, {12, 18.5}, {16, 14.5}}));
    return stroke(marks, 2.0);
}

QPainterPath squareAndArrowUp() {
    QPainterPath box =
        polyline({{8.5, 9.5}, {5.5, 9.5}, {5.5, 21.5}, {18.5, 21.5}, {18.5, 9.5}, {15.5, 9.5}});
    QPainterPath arrow = polyline({{12, 2.5}, {12, 14.5}});
    arrow.addPath(polyline({{8.3, 6.2}, {12, 2.5}, {15.7, 6.2}}));
    return stroke(box, 1.8).united(stroke(arrow, 1.8)).simplified();
}

// Two rings open at the bottom over a triangle: the route picker's button.
QPainterPath airplayaudio() {
    QPainterPath rings;
    rings.arcMoveTo(QRectF(2.5, 2, 19, 19), -50);
    // Both arcs sweep counter-clockwise from just below the right side (to 230° and 220°), so each
    // gap is centred on the bottom, at 270°.
    rings.arcTo(QRectF(2.5, 2, 19, 19), -50, 280);
    rings.arcMoveTo(QRectF(7, 6.5, 10, 10), -40);
    rings.arcTo(QRectF(7, 6.5, 10, 10), -40, 260);
    QPainterPath triangle = polyline({{12, 14.5}, {17, 21.5}, {7, 21.5}});
    triangle.closeSubpath();
    return stroke(rings, 1.8).united(triangle.united(stroke(triangle, 1.2))).simplified();
}

using Maker = QPainterPath (*)();

const QHash<QString, Maker>& table() {
    // hasSymbol and symbolNames read only this table and never the cache.
    static const QHash<QString, Maker> symbols = {
        {QStringLiteral("airplayaudio"), airplayaudio},
        {QStringLiteral("arrow.counterclockwise"), arrowCounterclockwise},
        {QStringLiteral("barcode.viewfinder"), barcodeViewfinder},
        {QStringLiteral("checkmark.circle.fill"), checkmarkCircleFill},
        {QStringLiteral("chevron.left"), chevronLeft},
        {QStringLiteral("chevron.right"), chevronRight},
        {QStringLiteral("chevron.up.chevron.down"), chevronUpChevronDown},
        {QStringLiteral("lock.fill"), lockFill},
        {QStringLiteral("moon"), moon},
        {QStringLiteral("play.fill"), playFill},
        {QStringLiteral("square.and.arrow.up"), squareAndArrowUp},
        {QStringLiteral("sun.max"), sunMax},
        {QStringLiteral("xmark.octagon.fill"), xmarkOctagonFill},
    };
    return symbols;
}

// Each outline is built once, on first use.
const QPainterPath* cachedPath(const QString& name) {
    // Grows by one entry per distinct known name and is never cleared; an unknown name is not
    // cached and is looked up in the table each time.
    static QHash<QString, QPainterPath> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return &*found;
    const auto maker = table().constFind(name);
    if (maker == table().constEnd())
        return nullptr;
    // The returned pointer aims into the cache, which a later insert may rehash, so each caller
    // uses or copies the path before the next lookup.
    return &*cache.insert(name, (*maker)());
}

class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor colour)
        : m_name(std::move(name))
        , m_colour(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Disabled mode fades the colour to 35% of its alpha; the State argument is ignored, so on
        // and off look the same.
        const QColor colour = mode == QIcon::Disabled ? withOpacity(m_colour, 0.35) : m_colour;
        paintSymbol(*painter, m_name, rect, colour);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // Filled with transparency first, because a new QPixmap's contents are undefined.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_colour); }
    QString key() const override { return QStringLiteral("velk.symbol"); }

private:
    QString m_name;
    QColor m_colour;
};

} // namespace

bool hasSymbol(const QString& name) {
    return table().contains(name);
}

QStringList symbolNames() {
    QStringList names = table().keys();
    names.sort();
    return names;
}

QPainterPath symbolPath(const QString& name) {
    const QPainterPath* path = cachedPath(name);
    return path ? *path : QPainterPath();
}

bool paintSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour) {
    const QPainterPath* path = cachedPath(name);
    if (!path)
        return false;
    const qreal side = qMin(box.width(), box.height());
    const qreal scale = side / 24.0;
    // save and restore leave the caller's transform and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A 48x32 box at (0, 0) gives side 32 and scale 4/3, with the origin moved to (8, 0), so the
    // path fills (8, 0)-(40, 32).
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(scale, scale);
    painter.fillPath(*path, colour);
    painter.restore();
    return true;
}

QIcon symbolIcon(const QString& name, const QColor& colour) {
    // An unknown name gives a null icon rather than an engine that paints nothing.
    if (!hasSymbol(name))
        return QIcon();
    return QIcon(new SymbolIconEngine(name, colour));
}

SymbolView::SymbolView(const QString& name, const QColor& colour, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_colour(colour)
    , m_size(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setName(const QString& name) {
    m_name = name;
    update();
}

void SymbolView::setColor(const QColor& colour) {
    m_colour = colour;
    update();
}

void SymbolView::setSymbolSize(qreal size) {
    m_size = size;
    updateGeometry();
    update();
}

QSize SymbolView::sizeHint() const {
    // Rounded up, so a size of 22.5 asks for 23x23.
    const int side = qCeil(m_size);
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Never larger than m_size, but smaller if the widget is squeezed, and centred in any extra
    // space.
    const qreal side = qMin<qreal>(m_size, qMin(width(), height()));
    const QRectF box(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    paintSymbol(painter, m_name, box, isEnabled() ? m_colour : withOpacity(m_colour, 0.35));
}

} // namespace velk
