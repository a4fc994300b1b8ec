#pragma once

#include <QSizeF>
#include <optional>

namespace velk {

// The range of colours a screen shows.
enum class DisplayGamut : int { unspecified = 0, sRGB = 1, p3 = 2 };

// The device's main screen. A device without a screen reports zeros, an unspecified gamut and no
// brightness.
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
    // The backlight's current brightness from 0 to 1; none without a backlight that can be read.
    virtual std::optional<double> brightness() const = 0;
};

} // namespace velk
