#include "NumberText.h"

#include <array>
#include <charconv>

namespace velk {

QString fixedText(double value, int decimals) {
    // Enough for any double in fixed notation with a handful of decimals.
    std::array<char, 512> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString::number(value, 'f', decimals);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

} // namespace velk
