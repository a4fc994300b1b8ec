#pragma once

#include <QString>

namespace velk {

// Counting and cutting text by user-perceived characters (grapheme clusters), so that a cut never
// splits an accented letter, an emoji or a surrogate pair.
qsizetype graphemeCount(const QString& text);
QString graphemePrefix(const QString& text, qsizetype count);

} // namespace velk
