#pragma once

#include <QString>
#include <optional>

namespace velk {

// `value` with exactly `decimals` decimals, as C's "%.Nf" writes it in the C locale: the exact
// binary value is rounded, a tie to the even digit (5.25 gives "5.2", 0.5 gives "0").
// QString::number rounds such ties away from zero instead.
QString fixedText(double value, int decimals);

// `text` read as a decimal whole number: an optional sign, then digits, nothing else (no spaces);
// none for anything else or a number out of range.
std::optional<qint64> decimalInteger(const QString& text);

} // namespace velk
