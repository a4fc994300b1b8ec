/*
 * Answers questions about the machine's identity, memory size and thermal state. The file-based
 * answers read below m_root; uname and QSysInfo ignore that root. model maps the firmware chassis
 * type through modelForChassisType, and physicalMemory parses MemTotal from meminfo. thermalState
 * asks the thermal zones first and falls back to the batteries' temperature readings.
 */
#include "platform/linux/system/LinuxSystemInfo.h"

#include "platform/linux/common/SysfsFile.h"
#include "platform/linux/system/LinuxBattery.h"
#include "platform/linux/system/LinuxThermal.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
#include <sys/utsname.h>

namespace velk {

LinuxSystemInfo::LinuxSystemInfo(QString root)
    : m_root(std::move(root)) {}

QString LinuxSystemInfo::machineIdentifier() const {
    // The machine field of uname: on a phone its model identifier, here the architecture.
    struct utsname info {};
    // uname fills a fixed struct; when it fails, an empty string is returned.
    if (::uname(&info) != 0)
        return {};
    return QString::fromUtf8(info.machine);
}

// A code that belongs to none of the groups gives none; the groups are searched one after another.
std::optional<QString> modelForChassisType(qint64 chassisType) {
    // SMBIOS system enclosure types, grouped into the kinds a person would name.
    static const QList<QPair<QString, QList<qint64>>> kinds{
        {QStringLiteral("Desktop"), {3, 4, 5, 6, 7, 13, 15, 16, 24, 35, 36}},
        {QStringLiteral("Laptop"), {8, 9, 10, 14, 31, 32}},
        {QStringLiteral("Handheld"), {11}},
        {QStringLiteral("Server"), {17, 23, 25, 28, 29}},
        {QStringLiteral("Tablet"), {30}},
        {QStringLiteral("Embedded"), {33, 34}},
    };
    for (const auto& [kind, codes] : kinds) {
        if (codes.contains(chassisType))
            return kind;
    }
    return std::nullopt;
}

QString LinuxSystemInfo::model() const {
    const std::optional<qint64> chassis =
        readIntegerAttribute(m_root + QStringLiteral("/sys/class/dmi/id/chassis_type"));
    // A missing or unreadable chassis file and an unmapped code both fall through to the generic
    // name.
    if (chassis) {
        if (const std::optional<QString> model = modelForChassisType(*chassis))
            return *model;
    }
    return QStringLiteral("Computer");
}

QString LinuxSystemInfo::systemName() const {
    return QSysInfo::productType();
}

QString LinuxSystemInfo::systemVersion() const {
    return QSysInfo::productVersion();
}

std::optional<QString> LinuxSystemInfo::appShortVersion() const {
    // VELK_APP_VERSION has to be defined at build time as a string literal; if it is defined as
    // empty, the result is none.
    const QString version = QStringLiteral(VELK_APP_VERSION);
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

quint64 LinuxSystemInfo::physicalMemory() const {
    const std::optional<QByteArray> meminfo = readSmallFile(m_root + QStringLiteral("/proc/meminfo"));
    if (!meminfo)
        return 0;
    // The pattern has to match a whole line, kB unit included. Example: "MemTotal:  16318480 kB"
    // gives 16318480 * 1024 = 16710123520 bytes.
    static const QRegularExpression memTotal(QStringLiteral("^MemTotal:\\s+(\\d+)\\s+kB\\s*$"),
                                             QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = memTotal.match(QString::fromLatin1(*meminfo));
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const quint64 kibibytes = match.captured(1).toULongLong(&ok);
    // A failed parse, such as a value too large for quint64, gives 0, the same as a missing file
    // or a line that does not match.
    return ok ? kibibytes * 1024 : 0;
}

std::optional<ThermalState> LinuxSystemInfo::thermalState() const {
    // Any zone with a temperature decides the state; the batteries are consulted only when no zone
    // reports one.
    if (const std::optional<ThermalState> state = thermalStateOf(readThermalZones(m_root)))
        return state;
    // A battery's temperature has no trip points to judge it by, but it is a reading of the heat.
    const QList<PowerSupply> supplies = readPowerSupplies(m_root);
    const bool batteryTemperature =
        std::any_of(supplies.begin(), supplies.end(), [](const PowerSupply& supply) {
            return isSystemBattery(supply) && supply.temperature.has_value();
        });
    // A battery temperature only ever yields nominal, because no threshold is applied to it.
    return batteryTemperature ? std::optional(ThermalState::nominal) : std::nullopt;
}

} // namespace velk
