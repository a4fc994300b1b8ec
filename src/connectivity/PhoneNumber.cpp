/*
 * Filters a typed phone number down to the characters allowed for counting digits or for dialling,
 * keeping their order.
 */
#include "PhoneNumber.h"

#include "platform/Graphemes.h"

namespace velk {

namespace {

QString keep(const QString& number, QLatin1String allowed) {
    QString kept;
    for (const QString& character : graphemes(number)) {
        // A grapheme longer than one UTF-16 unit is dropped whole, so a "1" carrying a combining
        // mark is not kept.
        if (character.size() == 1 && allowed.contains(character.front()))
            kept.append(character);
    }
    return kept;
}

} // namespace

QString digitsOf(const QString& number) {
    return keep(number, QLatin1String("0123456789"));
}

QString dialForm(const QString& number) {
    return keep(number, QLatin1String("+0123456789"));
}

bool hasEnoughDigits(const QString& number) {
    return digitsOf(number).size() >= minimumDigits;
}

} // namespace velk
