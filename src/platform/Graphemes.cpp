/*
 * Splits text into user-perceived characters with ICU's character break iterator. Counting, prefix
 * cutting and listing all use one walker, which hands each character's start and end offsets to a
 * callback until the callback returns false.
 */
#include "Graphemes.h"

#include <memory>
#include <unicode/ubrk.h>

namespace velk {

namespace {

struct BreakIteratorClose {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// Calls `visit(start, end)` for each character of `text` in order, until it returns false.
template <typename Visit> void forEachGrapheme(const QString& text, Visit visit) {
    if (text.isEmpty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    // ICU reads the QString's UTF-16 buffer directly, so the break offsets it returns index
    // straight into the QString.
    const std::unique_ptr<UBreakIterator, BreakIteratorClose> iterator(ubrk_open(
        UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status));
    if (U_FAILURE(status) || !iterator) {
        // No break rules to hand: one character per code point is the closest safe reading.
        for (qsizetype start = 0; start < text.size();) {
            // A high surrogate followed by a low one is a single code point, so a pair at 0 gives
            // end 2; a lone surrogate counts alone.
            const qsizetype end = start + (text.at(start).isHighSurrogate() && start + 1 < text.size() &&
                                                   text.at(start + 1).isLowSurrogate()
                                               ? 2
                                               : 1);
            if (!visit(start, end))
                return;
            start = end;
        }
        return;
    }
    // The first boundary is 0; each later boundary closes the character that began at the previous
    // one.
    qsizetype start = ubrk_first(iterator.get());
    for (int32_t end = ubrk_next(iterator.get()); end != UBRK_DONE; end = ubrk_next(iterator.get())) {
        if (!visit(start, qsizetype(end)))
            return;
        start = end;
    }
}

} // namespace

qsizetype graphemeCount(const QString& text) {
    qsizetype count = 0;
    forEachGrapheme(text, [&](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QString graphemePrefix(const QString& text, qsizetype count) {
    if (count <= 0)
        return {};
    qsizetype taken = 0;
    qsizetype end = text.size();
    forEachGrapheme(text, [&](qsizetype, qsizetype characterEnd) {
        // Stops at the count-th character: count 1 on "ab" gives end 1 and "a". With fewer
        // characters than count, end stays at text.size() and the whole text comes back.
        if (++taken < count)
            return true;
        end = characterEnd;
        return false;
    });
    return text.left(end);
}

QStringList graphemes(const QString& text) {
    QStringList out;
    forEachGrapheme(text, [&](qsizetype start, qsizetype end) {
        out.append(text.mid(start, end - start));
        return true;
    });
    return out;
}

} // namespace velk
