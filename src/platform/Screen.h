#pragma once

#include <QSizeF>

namespace velk {

// The range of colours a screen shows.
enum class DisplayGamut : int { unspecified = 0, sRGB = 1, p3 = 2 };

// The device's main screen. A device without a screen reports zeros and an unspecified gamut.
class Screen {
public:
    virtual ~Screen() = default;

    // The highest refresh rate the screen supports, in frames per second.
    virtual int maximumFramesPerSecond() const = 0;
    // The size in physical pixels, in the screen's natural orientation (portrait on a phone).
    virtual QSizeF nativeBounds() const = 0;
    // Physical pixels per point.
    virtual double nativeScale() const = 0;
    virtual DisplayGamut displayGamut() const = 0;
};

} // namespace velk
