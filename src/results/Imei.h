#pragma once

#include <QString>

namespace velk {

// An IMEI is exactly 15 ASCII digits whose Luhn check holds. Nothing is trimmed first.
bool isValidIMEI(const QString& text);

} // namespace velk
