#include "NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace velk {

QString fixedText(double value, int decimals) {
    // std::to_chars with a precision prints what printf prints in the C locale; 512 characters hold
    // every finite double in fixed notation with the few decimals the texts use.
    decimals = std::clamp(decimals, 0, 100);
    std::array<char, 512> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString wholeNumber(double value) {
    return fixedText(value, 0);
}

std::optional<qint64> decimalInteger(const QString& text) {
    QByteArray latin = text.toLatin1(); // anything outside Latin-1 becomes '?' and fails below
    if (latin.startsWith('+')) {
        latin.remove(0, 1);
        if (latin.startsWith('-'))
            return std::nullopt;
    }
    qint64 value = 0;
    const char* end = latin.constData() + latin.size();
    const auto [last, error] = std::from_chars(latin.constData(), end, value, 10);
    if (latin.isEmpty() || error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

} // namespace velk
