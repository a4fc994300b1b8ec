/*
 * Picks the sysfs backlight that should be driven and reads its level. findBacklight lists the
 * class directory in name order and stable-sorts it by the rank of each device's `type`. It then
 * takes the first device whose `max_brightness` is in range and whose level can be read. Each
 * level reader tries one attribute and falls back to the other.
 */
#include "platform/linux/display/Backlight.h"

#include "platform/linux/common/SysfsFile.h"

#include <QDir>
#include <algorithm>
#include <limits>

namespace velk {

namespace {

// The kernel's advice to user space on which of several interfaces to drive.
int backlightRank(const QString& type) {
    // A lower rank sorts first. An unreadable `type` arrives as an empty string and, like any
    // unknown type, gets 3, after "raw".
    if (type == QLatin1String("firmware"))
        return 0;
    if (type == QLatin1String("platform"))
        return 1;
    if (type == QLatin1String("raw"))
        return 2;
    return 3;
}

} // namespace

std::optional<qint64> readBacklightLevel(const BacklightDevice& device) {
    // `brightness` comes first; `actual_brightness` is used only when `brightness` cannot be read
    // at all, not when it reads a different value.
    if (auto level = readIntegerAttribute(device.path + QStringLiteral("/brightness")))
        return level;
    return readIntegerAttribute(device.path + QStringLiteral("/actual_brightness"));
}

std::optional<qint64> readActualBacklightLevel(const BacklightDevice& device) {
    if (auto level = readIntegerAttribute(device.path + QStringLiteral("/actual_brightness")))
        return level;
    return readIntegerAttribute(device.path + QStringLiteral("/brightness"));
}

std::optional<BacklightDevice> findBacklight(const QString& root) {
    const QDir dir(root + QStringLiteral("/sys/class/backlight"));
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    const auto typeOf = [&](const QString& name) {
        return readAttribute(dir.filePath(name) + QStringLiteral("/type")).value_or(QString());
    };
    // The `type` file is read again at each comparison. Because the sort is stable, devices of
    // equal rank keep the name order from entryList: a "raw" device named "a" still sorts after a
    // "firmware" device named "b".
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return backlightRank(typeOf(a)) < backlightRank(typeOf(b));
    });
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const std::optional<qint64> max = readIntegerAttribute(path + QStringLiteral("/max_brightness"));
        // logind takes the level as a 32-bit number; no driver gives a larger maximum.
        if (!max || *max <= 0 || *max > qint64(std::numeric_limits<quint32>::max()))
            continue;
        BacklightDevice device{name, path, *max};
        // A device whose maximum is valid but whose level cannot be read is passed over for the
        // next one in order.
        if (readBacklightLevel(device))
            return device;
    }
    // This is also reached when the class directory is absent or empty, since entryList then gives
    // no names.
    return std::nullopt;
}

} // namespace velk
