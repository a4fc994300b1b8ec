#pragma once

#include "platform/Screen.h"

#include <QSizeF>

namespace velk {

// The size in physical pixels of a screen of `logicalSize` points at `pixelRatio`, in its natural
// orientation: `rotated` says the screen is turned a quarter from it.
QSizeF nativePixelSize(QSizeF logicalSize, double pixelRatio, bool rotated);

// The primary screen as Qt sees it. Under the offscreen or minimal platform (no display at all)
// there is no screen, and every reading is zero.
class LinuxScreen final : public Screen {
public:
    int maximumFramesPerSecond() const override;
    QSizeF nativeBounds() const override;
    double nativeScale() const override;
    // Qt does not tell a screen's colour gamut, so it is unspecified.
    DisplayGamut displayGamut() const override { return DisplayGamut::unspecified; }

    // Whether there is a screen to read.
    static bool hasScreen();
};

} // namespace velk
