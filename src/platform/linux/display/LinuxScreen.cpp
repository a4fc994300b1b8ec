/*
 * Reads the primary screen through Qt and the backlight level through the sysfs helpers.
 * realScreen gives no screen without a QGuiApplication or under the offscreen or minimal
 * platforms, and each reader then returns zero.
 */
#include "platform/linux/display/LinuxScreen.h"

#include "platform/linux/display/Backlight.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace velk {

namespace {

QScreen* realScreen() {
    if (!qGuiApp)
        return nullptr;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return nullptr;
    return QGuiApplication::primaryScreen();
}

} // namespace

LinuxScreen::LinuxScreen(QString root)
    : m_root(std::move(root)) {}

// The device is looked up and read afresh on each call, nothing is cached. Example: maxRaw 937 and
// level 468 give 0.4995.
std::optional<double> backlightBrightness(const QString& root) {
    const std::optional<BacklightDevice> device = findBacklight(root);
    if (!device)
        return std::nullopt;
    const std::optional<qint64> now = readBacklightLevel(*device);
    if (!now)
        return std::nullopt;
    return std::clamp(double(*now) / double(device->maxRaw), 0.0, 1.0);
}

// Example: 390 by 844 points at ratio 3 gives 1170 by 2532 pixels, and 2532 by 1170 when
// `rotated`.
QSizeF nativePixelSize(QSizeF logicalSize, double pixelRatio, bool rotated) {
    const QSizeF pixels = logicalSize * pixelRatio;
    return rotated ? pixels.transposed() : pixels;
}

bool LinuxScreen::hasScreen() {
    return realScreen() != nullptr;
}

int LinuxScreen::maximumFramesPerSecond() const {
    const QScreen* screen = realScreen();
    if (!screen)
        return 0;
    // 59.94 Hz modes count as 60, as the phone reports whole frames per second.
    return int(std::lround(screen->refreshRate()));
}

QSizeF LinuxScreen::nativeBounds() const {
    const QScreen* screen = realScreen();
    if (!screen)
        return QSizeF(0, 0);
    // An angle of 90 or 270 swaps width and height; 0 or 180 leaves them as they are, so neither
    // counts as rotated.
    const bool rotated = screen->angleBetween(screen->nativeOrientation(), screen->orientation()) % 180 != 0;
    return nativePixelSize(screen->geometry().size(), screen->devicePixelRatio(), rotated);
}

double LinuxScreen::nativeScale() const {
    const QScreen* screen = realScreen();
    return screen ? screen->devicePixelRatio() : 0.0;
}

} // namespace velk
