/*
 * Reads the machine field reported by uname and returns it as a QString.
 */
#include "platform/linux/system/UIDeviceInfo.h"

#include <sys/utsname.h>

namespace velk::UIDeviceInfo {

QString machineIdentifier() {
    struct utsname info {};
    ::uname(&info);
    return QString::fromUtf8(info.machine);
}

} // namespace velk::UIDeviceInfo
