#pragma once

#include "results/ScreenId.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velk {

// The launch selector: a non-empty environment variable "VELK_SCREEN", else the argument after the
// first "-velkScreen" (whatever it holds); none without either. `arguments` starts with the
// program, as the process received them (read before Qt removes its own options).
std::optional<QString> launchScreen(const QString& environmentValue, const QStringList& arguments);

// The screen a selector opens on top of the home checklist.
struct LaunchDestination {
    ScreenId screen = ScreenId::AutoTests;
    // The guided flow's start position, 0 to its last step.
    int guidedStep = 0;

    friend bool operator==(const LaunchDestination&, const LaunchDestination&) = default;
};

// "guided" with an optional step number (a position outside the steps is taken as the nearest one;
// one that does not parse opens the first step), a screen's exact name in the screen registry, or
// anything else: the automatic tests.
LaunchDestination destination(const QString& selector);

} // namespace velk
