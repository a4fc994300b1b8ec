#pragma once

#include <QString>
#include <optional>

namespace velk {

// The pairing code in a scanned QR text, upper-cased: the value of the first "code" query item of
// a URL when that value is plausible, else the whole trimmed text when it is plausible; none
// otherwise.
std::optional<QString> pairingCode(const QString& scannedText);

// 4 to 10 characters, each an ASCII letter or digit.
bool isPlausibleCode(const QString& text);

} // namespace velk
