/*
 * Extracts a pairing code from scanned text. It first reads the text as a strict URL and takes its
 * first "code" query item, and otherwise falls back to the trimmed text itself. Either one is
 * accepted only when it is 4 to 10 ASCII letters or digits, and is then returned in capitals.
 */
#include "PairingCode.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace velk {

namespace {

bool isAsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}

// The value of the first query item named exactly "code", when the text is a URL that has one.
std::optional<QString> firstCodeItem(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& [name, value] : items) {
        // Only the first item named "code" is looked at. When its value is implausible, later
        // items are not tried and the whole text is checked instead.
        if (name == QLatin1String("code"))
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> pairingCode(const QString& scannedText) {
    const QString trimmed = scannedText.trimmed();
    // For example, "pair?code=ab12" gives "AB12". Plain "ab12" is a valid URL but has no query, so
    // the URL step gives nothing and the text itself is accepted as "AB12".
    if (const std::optional<QString> value = firstCodeItem(trimmed); value && isPlausibleCode(*value))
        return value->toUpper();
    if (isPlausibleCode(trimmed))
        return trimmed.toUpper();
    return std::nullopt;
}

bool isPlausibleCode(const QString& text) {
    return text.size() >= 4 && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), isAsciiLetterOrDigit);
}

} // namespace velk
