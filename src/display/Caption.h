#pragma once

#include <QRect>
#include <QString>

class QPainter;

namespace velk {

// The caption of a full-screen panel test: footnote text in white, inset by 10 points, on black at
// opacity 0.65 in a capsule, centred 34 points above the bottom of `area`. Long texts wrap.
void paintCaption(QPainter& painter, const QRect& area, const QString& text);

} // namespace velk
