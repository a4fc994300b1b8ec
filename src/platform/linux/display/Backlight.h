#pragma once

#include <QString>
#include <optional>

namespace velk {

// One backlight device of the sysfs backlight class.
struct BacklightDevice {
    QString name;  // the directory name, as logind names the device
    QString path;  // its directory
    qint64 maxRaw; // `max_brightness`, above 0 and within 32 bits
};

// The backlight below `root` (root + "/sys/class/backlight") that user space should drive: the
// firmware's interface first, then the platform's, then a raw one, each in name order, taking the
// first whose maximum (1 to 2^32 - 1) and level can be read. None when there is no such device.
std::optional<BacklightDevice> findBacklight(const QString& root);

// The device's level in raw steps: `brightness` (the level asked for), else `actual_brightness`.
std::optional<qint64> readBacklightLevel(const BacklightDevice& device);
// The level the hardware shows in raw steps: `actual_brightness`, else `brightness`.
std::optional<qint64> readActualBacklightLevel(const BacklightDevice& device);

} // namespace velk
