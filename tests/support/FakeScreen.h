/*
 * Each screen reading is a public field that its override returns as it stands. The defaults are
 * 120 frames per second, 1170 by 2532 native bounds at scale 3, the p3 gamut and brightness 0.5.
 */
#pragma once

#include "platform/Screen.h"

namespace velk {

// A phone screen whose readings a test sets.
class FakeScreen final : public Screen {
public:
    int maximumFramesPerSecond() const override { return framesPerSecond; }
    QSizeF nativeBounds() const override { return bounds; }
    double nativeScale() const override { return scale; }
    DisplayGamut displayGamut() const override { return gamut; }
    // Setting level to std::nullopt makes the brightness read as absent.
    std::optional<double> brightness() const override { return level; }

    int framesPerSecond = 120;
    QSizeF bounds{1170, 2532};
    double scale = 3.0;
    DisplayGamut gamut = DisplayGamut::p3;
    std::optional<double> level = 0.5;
};

} // namespace velk
