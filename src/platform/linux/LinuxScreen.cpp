/*
 * Reads screen facts from Qt's primary screen, and the display brightness from the sysfs backlight
 * class under a root prefix. Every screen reading first asks realScreen, so with no GUI
 * application or a display-less platform they all give zero.
 */
#include "LinuxScreen.h"

#include "SysfsFile.h"

#include <QDir>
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

// Which backlight interface to read when there are several: the kernel's advice to user space.
int backlightRank(const QString& type) {
    if (type == QLatin1String("firmware"))
        return 0;
    if (type == QLatin1String("platform"))
        return 1;
    if (type == QLatin1String("raw"))
        return 2;
    // Unknown types, and devices whose type file cannot be read (an empty string), rank last.
    return 3;
}

} // namespace

LinuxScreen::LinuxScreen(QString root)
    : m_root(std::move(root)) {}

std::optional<double> backlightBrightness(const QString& root) {
    const QDir dir(root + QStringLiteral("/sys/class/backlight"));
    QStringList devices = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    const auto typeOf = [&](const QString& device) {
        return readAttribute(dir.filePath(device) + QStringLiteral("/type")).value_or(QString());
    };
    // The sort is stable, so devices of the same rank stay in name order.
    std::stable_sort(devices.begin(), devices.end(), [&](const QString& a, const QString& b) {
        return backlightRank(typeOf(a)) < backlightRank(typeOf(b));
    });
    for (const QString& device : devices) {
        const QString path = dir.filePath(device);
        const std::optional<qint64> now = readIntegerAttribute(path + QStringLiteral("/brightness"));
        const std::optional<qint64> max = readIntegerAttribute(path + QStringLiteral("/max_brightness"));
        // Devices with a missing reading or a zero maximum are skipped. Brightness 120 of 480
        // gives 0.25, and a value above the maximum is clamped to 1.
        if (now && max && *max > 0)
            return std::clamp(double(*now) / double(*max), 0.0, 1.0);
    }
    return std::nullopt;
}

QSizeF nativePixelSize(QSizeF logicalSize, double pixelRatio, bool rotated) {
    const QSizeF pixels = logicalSize * pixelRatio;
    // Example: 360 by 800 points at ratio 3 is 1080 by 2400 pixels. Shown in landscape as 800 by
    // 360, it is 2400 by 1080 pixels, transposed back to 1080 by 2400.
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
    // Quarter turns (90 or 270 degrees) leave a remainder; upside down does not.
    const bool rotated = screen->angleBetween(screen->nativeOrientation(), screen->orientation()) % 180 != 0;
    return nativePixelSize(screen->geometry().size(), screen->devicePixelRatio(), rotated);
}

double LinuxScreen::nativeScale() const {
    const QScreen* screen = realScreen();
    return screen ? screen->devicePixelRatio() : 0.0;
}

} // namespace velk
