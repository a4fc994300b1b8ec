#include "ModelNumber.h"

#include <QStringList>
#include <charconv>

namespace velk {

namespace {

// An optional sign followed by decimal digits, nothing else.
std::optional<qint64> parseDecimal(const QString& piece) {
    QByteArray text = piece.toLatin1(); // anything outside Latin-1 becomes '?' and fails below
    if (text.startsWith('+')) {
        text.remove(0, 1);
        if (text.startsWith('-'))
            return std::nullopt;
    }
    qint64 value = 0;
    const char* end = text.constData() + text.size();
    const auto [last, error] = std::from_chars(text.constData(), end, value, 10);
    if (text.isEmpty() || error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<qint64> modelNumber(const QString& machineIdentifier) {
    QString rest = machineIdentifier;
    rest.remove(QStringLiteral("iPhone"), Qt::CaseSensitive);
    const QStringList pieces = rest.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return parseDecimal(pieces.constFirst());
}

} // namespace velk
