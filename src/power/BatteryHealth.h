#pragma once

#include <QString>
#include <optional>

namespace velk {

class ResultStore;

// A typed whole number: an optional sign and one or more ASCII digits, nothing else (no spaces,
// no decimal mark, no percent sign), within the 64-bit range.
std::optional<qint64> readWholeNumber(const QString& text);

// Records tests 79, 24 and 67 from the figures typed off the phone's battery settings and returns
// the feedback line. A capacity outside 1 to 100 records nothing; a cycle count that is missing,
// not a number or negative leaves test 67 inconclusive.
QString saveBatteryHealth(ResultStore& store, const QString& capacity, const QString& cycles,
                          bool serviceMessage);

} // namespace velk
