/*
 * Declares the Linux SystemInfo, whose answers come from QSysInfo, UIDeviceInfo and the build's
 * version macro.
 */
#pragma once

#include "platform/SystemInfo.h"

namespace velk {

class LinuxSystemInfo final : public SystemInfo {
public:
    QString machineIdentifier() const override;
    QString systemName() const override;
    QString systemVersion() const override;
    std::optional<QString> appShortVersion() const override;
};

} // namespace velk
