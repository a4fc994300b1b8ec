#pragma once

#include <QString>
#include <optional>

namespace velk {

// The one-line value of a sysfs (or procfs) attribute file, without its surrounding white space;
// none when the file cannot be read (absent, or a driver that refuses the read).
std::optional<QString> readAttribute(const QString& path);
// The attribute as a decimal integer; none when it is missing or not a number.
std::optional<qint64> readIntegerAttribute(const QString& path);

} // namespace velk
