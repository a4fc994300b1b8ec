#pragma once

#include <QString>
#include <optional>

namespace velk {

// `value` with exactly `decimals` decimals, exactly as C's "%.Nf" prints it in the C locale, whatever
// the process's locale: the exact binary value is rounded, a tie to the even digit (0.125 gives
// "0.12", 2.5 with none gives "2"), and a negative value that rounds to zero keeps its sign ("-0.00").
// QString::number rounds such ties away from zero and drops that sign.
QString fixedText(double value, int decimals);

// `value` as "%.0f" prints it: fixedText with no decimals.
QString wholeNumber(double value);

// `text` read as a decimal whole number: an optional sign, then digits, nothing else (no spaces);
// none for anything else or a number out of range.
std::optional<qint64> decimalInteger(const QString& text);

} // namespace velk
