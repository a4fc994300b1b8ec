#pragma once

#include <QString>
#include <optional>

namespace velk {

// The whole number a check reads from the hardware model identifier: every "iPhone" removed, the
// first comma-separated piece read as a decimal integer (optional sign, digits, nothing else).
// None when there is no such piece or it is not a number: iPhone14,2 gives 14, iPad13,1 none.
std::optional<qint64> modelNumber(const QString& machineIdentifier);

} // namespace velk
