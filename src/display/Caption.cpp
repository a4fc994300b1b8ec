/*
 * Paints the caption capsule. It measures the wrapped text within the width left after the side
 * margins and inset, grows that size by the inset on each side, places the box centred
 * horizontally and 34 points above the area's bottom edge, and fills a fully rounded shape before
 * drawing the text inside it.
 */
#include "Caption.h"

#include "ui/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace velk {

void paintCaption(QPainter& painter, const QRect& area, const QString& text) {
    constexpr int inset = 10;
    constexpr int bottomGap = 34;
    constexpr int sideMargin = 16;
    const QFont font = textFont(TextStyle::footnote);
    const QFontMetrics metrics(font);
    // The width is at least 1 so a very narrow area still gives a valid wrap width. For example,
    // an area 390 wide leaves 390 - 2 * 26 = 338.
    const int maxTextWidth = std::max(1, area.width() - 2 * (sideMargin + inset));
    const QRect textBounds =
        metrics.boundingRect(QRect(0, 0, maxTextWidth, 10'000), Qt::AlignCenter | Qt::TextWordWrap, text);
    const QSize box = textBounds.size() + QSize(2 * inset, 2 * inset);
    // bottom() + 1 is the area's exclusive lower edge, so the box's lower edge lies exactly 34
    // points above it.
    const QRect capsule(area.center().x() - box.width() / 2, area.bottom() + 1 - bottomGap - box.height(),
                        box.width(), box.height());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A radius of half the shorter side makes the short ends fully round.
    const qreal radius = std::min(capsule.height(), capsule.width()) / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(capsule), radius, radius);
    painter.fillPath(path, QColor(0, 0, 0, qRound(0.65 * 255)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(capsule.adjusted(inset, inset, -inset, -inset), Qt::AlignCenter | Qt::TextWordWrap,
                     text);
    painter.restore();
}

} // namespace velk
