#pragma once

#include "platform/Screen.h"

#include <QSizeF>
#include <QString>

namespace velk {

// The size in physical pixels of a screen of `logicalSize` points at `pixelRatio`, in its natural
// orientation: `rotated` says the screen is turned a quarter from it.
QSizeF nativePixelSize(QSizeF logicalSize, double pixelRatio, bool rotated);

// The brightness from 0 to 1 of the backlight below `root` (root + "/sys/class/backlight"): the
// firmware's interface first, then the platform's, then a raw one, each in name order; none when
// there is no backlight or it cannot be read.
std::optional<double> backlightBrightness(const QString& root);

// The primary screen as Qt sees it, and the machine's backlight. Under the offscreen or minimal
// platform (no display at all) there is no screen, and every reading of Qt's is zero.
class LinuxScreen final : public Screen {
public:
    explicit LinuxScreen(QString root = QStringLiteral("/"));

    int maximumFramesPerSecond() const override;
    QSizeF nativeBounds() const override;
    double nativeScale() const override;
    // Qt does not tell a screen's colour gamut, so it is unspecified.
    DisplayGamut displayGamut() const override { return DisplayGamut::unspecified; }
    std::optional<double> brightness() const override { return backlightBrightness(m_root); }

    // Whether there is a screen to read.
    static bool hasScreen();

private:
    QString m_root;
};

} // namespace velk
