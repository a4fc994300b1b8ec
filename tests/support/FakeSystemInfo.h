#pragma once

#include "platform/SystemInfo.h"

namespace velk {

// A phone's identity, as a test sets it.
class FakeSystemInfo final : public SystemInfo {
public:
    QString machineIdentifier() const override { return identifier; }
    QString systemName() const override { return name; }
    QString systemVersion() const override { return version; }
    std::optional<QString> appShortVersion() const override { return appVersion; }

    QString identifier = QStringLiteral("iPhone14,2");
    QString name = QStringLiteral("iOS");
    QString version = QStringLiteral("17.4");
    std::optional<QString> appVersion = QStringLiteral("1.0");
};

} // namespace velk
