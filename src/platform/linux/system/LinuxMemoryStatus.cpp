#include "platform/linux/system/LinuxMemoryStatus.h"

#include "platform/linux/common/SysfsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace velk {

namespace {

// sysfs, procfs and cgroup files, read without blocking on a stalled driver.
QByteArray fileContent(const QString& path) {
    return readSmallFile(path).value_or(QByteArray());
}

std::optional<quint64> parseCount(const QByteArray& text) {
    bool ok = false;
    const quint64 value = text.trimmed().toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The value of `key` in a "key value" listing such as memory.stat or meminfo ("MemAvailable:").
std::optional<quint64> keyedCount(const QByteArray& listing, const QByteArray& key) {
    for (const QByteArray& line : listing.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == key)
            return parseCount(fields[1]);
    }
    return std::nullopt;
}

void keepSmaller(std::optional<quint64>& smallest, std::optional<quint64> value) {
    if (value && (!smallest || *value < *smallest))
        smallest = value;
}

// The names of the limit, usage and statistics files of one kind of memory controller.
struct ControllerFiles {
    QString limit;
    QString usage;
    QByteArray inactiveFileKey;
    QByteArray fallbackInactiveFileKey;
};

const ControllerFiles version2{
    QStringLiteral("memory.max"), QStringLiteral("memory.current"), "inactive_file", {}};
const ControllerFiles version1{QStringLiteral("memory.limit_in_bytes"),
                               QStringLiteral("memory.usage_in_bytes"), "total_inactive_file",
                               "inactive_file"};

// Room left under the limit of one group: the limit less what the group uses, not counting file
// pages the kernel can drop. None when the group sets no limit.
std::optional<quint64> groupHeadroom(const QString& directory, const ControllerFiles& files) {
    const QByteArray limitText = fileContent(directory + QLatin1Char('/') + files.limit).trimmed();
    const std::optional<quint64> limit = parseCount(limitText); // "max" reads as no limit
    const std::optional<quint64> usage = parseCount(fileContent(directory + QLatin1Char('/') + files.usage));
    if (!limit || !usage)
        return std::nullopt;
    const QByteArray stat = fileContent(directory + QStringLiteral("/memory.stat"));
    std::optional<quint64> reclaimable = keyedCount(stat, files.inactiveFileKey);
    if (!reclaimable && !files.fallbackInactiveFileKey.isEmpty())
        reclaimable = keyedCount(stat, files.fallbackInactiveFileKey);
    const quint64 used = *usage - std::min(*usage, reclaimable.value_or(0));
    return *limit > used ? *limit - used : 0;
}

// The smallest headroom from the group at `groupPath` up to the root of the hierarchy mounted at
// `mount`. Levels missing from the mount (a group namespace shows only part of the tree) are skipped.
std::optional<quint64> hierarchyHeadroom(const QString& mount, const QString& groupPath,
                                         const ControllerFiles& files) {
    if (!QFileInfo(mount).isDir())
        return std::nullopt;
    QStringList parts = groupPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral("..")))
        return std::nullopt;
    std::optional<quint64> smallest;
    for (;;) {
        const QString directory =
            parts.isEmpty() ? mount : mount + QLatin1Char('/') + parts.join(QLatin1Char('/'));
        if (QFileInfo(directory).isDir())
            keepSmaller(smallest, groupHeadroom(directory, files));
        if (parts.isEmpty())
            break;
        parts.removeLast();
    }
    return smallest;
}

} // namespace

LinuxMemoryStatus::LinuxMemoryStatus(QString root)
    : m_root(QDir::cleanPath(root)) {}

std::optional<quint64> LinuxMemoryStatus::availableBytes() const {
    std::optional<quint64> available = systemAvailable();
    keepSmaller(available, controlGroupHeadroom());
    return available;
}

std::optional<quint64> LinuxMemoryStatus::systemAvailable() const {
    const std::optional<quint64> kibibytes =
        keyedCount(fileContent(m_root + QStringLiteral("/proc/meminfo")), "MemAvailable:");
    if (!kibibytes)
        return std::nullopt;
    return *kibibytes * 1024;
}

std::optional<quint64> LinuxMemoryStatus::controlGroupHeadroom() const {
    // Lines of /proc/self/cgroup: "hierarchy:controllers:path"; "0::path" is the unified (v2) one.
    const QString cgroupRoot = m_root + QStringLiteral("/sys/fs/cgroup");
    std::optional<quint64> smallest;
    for (const QByteArray& line : fileContent(m_root + QStringLiteral("/proc/self/cgroup")).split('\n')) {
        const int first = line.indexOf(':');
        const int second = line.indexOf(':', first + 1);
        if (first < 0 || second < 0)
            continue;
        const QByteArray hierarchy = line.left(first);
        const QList<QByteArray> controllers = line.mid(first + 1, second - first - 1).split(',');
        const QString path = QString::fromUtf8(line.mid(second + 1));
        if (hierarchy == "0" && controllers == QList<QByteArray>{""}) {
            // Mounted alone at the top (unified layout) or beside the v1 controllers (hybrid layout).
            keepSmaller(smallest, hierarchyHeadroom(cgroupRoot, path, version2));
            keepSmaller(smallest, hierarchyHeadroom(cgroupRoot + QStringLiteral("/unified"), path, version2));
        } else if (controllers.contains("memory")) {
            keepSmaller(smallest, hierarchyHeadroom(cgroupRoot + QStringLiteral("/memory"), path, version1));
        }
    }
    return smallest;
}

} // namespace velk
