/*
 * Reports device and system identity: the machine identifier from UIDeviceInfo, the system name
 * and version from QSysInfo, and the app version built in at compile time.
 */
#include "LinuxSystemInfo.h"

#include "UIDeviceInfo.h"

#include <QSysInfo>

namespace velk {

QString LinuxSystemInfo::machineIdentifier() const {
    return UIDeviceInfo::machineIdentifier();
}

QString LinuxSystemInfo::systemName() const {
    return QSysInfo::productType();
}

QString LinuxSystemInfo::systemVersion() const {
    return QSysInfo::productVersion();
}

std::optional<QString> LinuxSystemInfo::appShortVersion() const {
    // VELK_APP_VERSION is fixed at build time, and an empty one reports no version.
    const QString version = QStringLiteral(VELK_APP_VERSION);
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

} // namespace velk
