// The IMEI taken from typed and recognised text: the reduction keeps at most 15 ASCII digits of the
// text in order, and every candidate is a valid IMEI (15 ASCII digits, Luhn), found once, whose
// digits stand in the text.
#include "FuzzCheck.h"
#include "app/ImeiEntry.h"
#include "results/Imei.h"

#include <QSet>

namespace {

bool isAsciiDigits(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Whether the characters of `part` occur in `text` in order.
bool isSubsequence(const QString& part, const QString& text) {
    qsizetype at = 0;
    for (const QChar c : part) {
        at = text.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString reduced = velk::reduceIMEI(text);
    FUZZ_CHECK(reduced.size() <= 15 && isAsciiDigits(reduced) && isSubsequence(reduced, text));
    FUZZ_CHECK(velk::reduceIMEI(reduced) == reduced);

    const QStringList candidates = velk::imeiCandidates(text);
    FUZZ_CHECK(QSet<QString>(candidates.cbegin(), candidates.cend()).size() == candidates.size());
    for (const QString& candidate : candidates) {
        FUZZ_CHECK(candidate.size() == 15 && isAsciiDigits(candidate) && velk::isValidIMEI(candidate));
        FUZZ_CHECK(isSubsequence(candidate, text));
    }
    return 0;
}
