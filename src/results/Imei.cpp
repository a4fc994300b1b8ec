#include "Imei.h"

namespace velk {

bool isValidIMEI(const QString& text) {
    // Fifteen ASCII digits are fifteen user-perceived characters; anything else (a combining mark,
    // a full-width digit, a blank) fails the digit test below.
    if (text.size() != 15)
        return false;
    int sum = 0;
    for (qsizetype i = 0; i < 15; ++i) {
        const QChar c = text.at(14 - i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        int digit = c.unicode() - '0';
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
    }
    return sum % 10 == 0;
}

} // namespace velk
