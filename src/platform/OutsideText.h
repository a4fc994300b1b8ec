#pragma once

#include <QString>

namespace velk {

// Outside text (file contents, names the operator typed, server replies) as a screen or a page
// shows it. The stored and sent texts stay as they came; only what is drawn goes through these.

// The most of one outside text that is shown: enough for any real name, version or note, and
// little enough that a crafted one cannot stall the layout.
inline constexpr qsizetype maxShownTextLength = 300;

// `text` when it has at most `maxLength` UTF-16 units, else its start cut at a code point
// boundary and ended with "…", `maxLength` units in all.
QString cappedText(const QString& text, qsizetype maxLength = maxShownTextLength);

// `text` in its own bidirectional isolate (U+2068 ... U+2069), so that right-to-left letters or
// direction controls in it cannot reorder the text drawn around it. Text without either is given
// back as it is, since it cannot move anything. Stray closing isolates in `text` are dropped and
// open ones closed, so the isolate always ends where `text` does.
QString isolatedText(const QString& text);

// Both: what a line that names an outside text shows of it.
inline QString shownText(const QString& text) {
    return isolatedText(cappedText(text));
}

} // namespace velk
