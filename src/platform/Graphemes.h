#pragma once

#include <QString>
#include <QStringList>

namespace velk {

// Counting and cutting text by user-perceived characters (extended grapheme clusters, by ICU's
// character break rules), so that a cut never splits an accented letter, an emoji sequence, a flag
// or a surrogate pair.
qsizetype graphemeCount(const QString& text);
QString graphemePrefix(const QString& text, qsizetype count);
// The user-perceived characters of `text`, in order.
QStringList graphemes(const QString& text);

} // namespace velk
