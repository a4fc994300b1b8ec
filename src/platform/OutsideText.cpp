/*
 * Prepares outside text for display. cappedText shortens it to a length limit without splitting a
 * surrogate pair. isolatedText wraps it in a first-strong isolate, but only when needsIsolate
 * finds a right-to-left character or a direction control, and it balances the isolates inside so
 * the wrapper closes where the text ends.
 */
#include "OutsideText.h"

namespace velk {

namespace {

constexpr char16_t firstStrongIsolate = u'\u2068';
constexpr char16_t popDirectionalIsolate = u'\u2069';

// The three isolate openers: left-to-right, right-to-left and first-strong.
bool opensIsolate(QChar c) {
    return c == u'\u2066' || c == u'\u2067' || c == firstStrongIsolate;
}

// A character that can change the order of text beside it: a right-to-left letter or number, or a
// direction control (embedding, override, isolate, mark).
bool movesText(QChar c) {
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool needsIsolate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A pair is read as one code point because a surrogate alone carries no right-to-left
        // direction. Only the letter and number classes are checked, since every direction control
        // lies in the basic plane. A lone surrogate falls through to movesText.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t codePoint = QChar::surrogateToUcs4(c, text[i + 1]);
            const QChar::Direction direction = QChar::direction(codePoint);
            if (direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN)
                return true;
            ++i;
        } else if (movesText(c)) {
            return true;
        }
    }
    return false;
}

} // namespace

QString cappedText(const QString& text, qsizetype maxLength) {
    if (text.size() <= maxLength)
        return text;
    if (maxLength < 1)
        return {};
    // One unit is kept for the ellipsis: maxLength 5 keeps 4 units and "…". When the last kept
    // unit would be the high half of a pair, the whole pair is left out.
    qsizetype cut = maxLength - 1;
    if (cut > 0 && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
        --cut;
    return text.left(cut) + QChar(u'\u2026');
}

QString isolatedText(const QString& text) {
    if (!needsIsolate(text))
        return text;
    QString isolated;
    isolated.reserve(text.size() + 2);
    isolated += QChar(firstStrongIsolate);
    // Isolates opened inside the text and not yet closed.
    int open = 0;
    for (const QChar c : text) {
        if (c == popDirectionalIsolate) {
            if (open == 0)
                continue; // would close ours early
            --open;
        } else if (opensIsolate(c)) {
            ++open;
        }
        isolated += c;
    }
    // One closer for each isolate still open, then one for ours: "a", U+2067, "b" ends with two
    // U+2069.
    isolated += QString(open + 1, QChar(popDirectionalIsolate));
    return isolated;
}

} // namespace velk
