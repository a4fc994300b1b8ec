#pragma once

#include <QString>

namespace velk {

// The two forms of a phone number the operator typed. Characters are taken whole (a digit with
// a combining mark on it is no digit) and kept in their order; all others (spaces, dashes,
// brackets, stars, hashes, letters) are dropped.

// The characters of `number` that are one of "0123456789": they decide whether a card's button
// is enabled.
QString digitsOf(const QString& number);
// The characters of `number` that are one of "+0123456789": what is dialled or messaged.
QString dialForm(const QString& number);

// A number can be called or messaged once it holds at least three digits.
inline constexpr qsizetype minimumDigits = 3;
bool hasEnoughDigits(const QString& number);

} // namespace velk
