/*
 * Each identity, memory and thermal query returns a public field that a test may overwrite before
 * the code under test reads it. The defaults give systemName "iOS", version "17.4" and an app
 * version of "1.0".
 */
#pragma once

#include "platform/SystemInfo.h"

namespace velk {

// A phone's identity, memory and thermal state, as a test sets them.
class FakeSystemInfo final : public SystemInfo {
public:
    QString machineIdentifier() const override { return identifier; }
    QString model() const override { return modelName; }
    QString systemName() const override { return name; }
    QString systemVersion() const override { return version; }
    // Set appVersion to std::nullopt to simulate a bundle with no short version.
    std::optional<QString> appShortVersion() const override { return appVersion; }
    quint64 physicalMemory() const override { return memoryBytes; }
    // std::nullopt here makes the thermal state read as unknown.
    std::optional<ThermalState> thermalState() const override { return thermal; }

    QString identifier = QStringLiteral("iPhone14,2");
    QString modelName = QStringLiteral("iPhone");
    QString name = QStringLiteral("iOS");
    QString version = QStringLiteral("17.4");
    std::optional<QString> appVersion = QStringLiteral("1.0");
    // 6 shifted left by 30 is 6 × 1,073,741,824 = 6,442,450,944 bytes.
    quint64 memoryBytes = 6ull << 30;
    std::optional<ThermalState> thermal = ThermalState::nominal;
};

} // namespace velk
