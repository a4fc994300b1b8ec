#include "LinuxScreen.h"

#include <QGuiApplication>
#include <QScreen>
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
    const bool rotated = screen->angleBetween(screen->nativeOrientation(), screen->orientation()) % 180 != 0;
    return nativePixelSize(screen->geometry().size(), screen->devicePixelRatio(), rotated);
}

double LinuxScreen::nativeScale() const {
    const QScreen* screen = realScreen();
    return screen ? screen->devicePixelRatio() : 0.0;
}

} // namespace velk
