/*
 * Holds what the sensors screen has observed of the proximity sensor, the brightness and the
 * orientation, and formats it as text. Each *Changed handler stores the new reading and returns
 * whether its test now counts as exercised; the caller decides what to record. The *Line texts go
 * into the card bodies, and the *Value texts are what the cards take as each test's value.
 */
#include "SensorsState.h"

#include "results/NumberText.h"

#include <QStringList>
#include <cmath>

namespace velk {

namespace {

// How far the brightness must move for the light sensor to count as working.
constexpr double brightnessStep = 0.02;
// Levels are fractions of a backlight's steps: a move of exactly one 0.02 step must count even
// when the subtraction lands a hair below it.
constexpr double brightnessTolerance = 1e-9;

QString twoDecimals(double value) {
    return fixedText(value, 2);
}

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString mark(bool value) {
    return value ? QStringLiteral("✓") : QStringLiteral("…");
}

// std::set already keeps the names in QString's order, so the list comes out sorted without a
// sort.
QStringList sortedNames(const std::set<QString>& names) {
    return QStringList(names.begin(), names.end());
}

} // namespace

QString orientationName(DeviceOrientation orientation) {
    switch (orientation) {
    case DeviceOrientation::portrait:
        return QStringLiteral("portrait");
    case DeviceOrientation::portraitUpsideDown:
        return QStringLiteral("upside-down");
    case DeviceOrientation::landscapeLeft:
        return QStringLiteral("landscape-left");
    case DeviceOrientation::landscapeRight:
        return QStringLiteral("landscape-right");
    case DeviceOrientation::faceUp:
        return QStringLiteral("face-up");
    case DeviceOrientation::faceDown:
        return QStringLiteral("face-down");
    // Falls through to the shared "unknown" return.
    case DeviceOrientation::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

bool countsAsRotation(const QString& name) {
    // Face-up and face-down are still recorded and listed, but they never add to the rotation
    // count.
    return name != QLatin1String("face-up") && name != QLatin1String("face-down");
}

void SensorsState::restartBrightness(double level) {
    startBrightness = level;
    brightness = level;
}

bool SensorsState::proximityChanged(bool near) {
    proximityNear = near;
    // Near is only ever set, never cleared. Far counts only after near has been seen, so
    // uncovering the sensor without covering it first proves nothing.
    if (near)
        proximitySeenNear = true;
    else if (proximitySeenNear)
        proximitySeenFar = true;
    return proximitySeenNear && proximitySeenFar;
}

bool SensorsState::brightnessChanged(double level) {
    brightness = level;
    // For example, with a start of 0.50 and a level of 0.48, the difference may come out just
    // under 0.02 in floating point, and the tolerance still lets it count. A level of 0.49 does
    // not count.
    return std::abs(brightness - startBrightness) >= brightnessStep - brightnessTolerance;
}

bool SensorsState::orientationChanged(DeviceOrientation orientation) {
    const QString name = orientationName(orientation);
    // "unknown" is never kept, so it never appears among the orientations seen.
    if (name != QLatin1String("unknown"))
        orientations.insert(name);
    int rotations = 0;
    for (const QString& seen : orientations)
        rotations += countsAsRotation(seen) ? 1 : 0;
    // Two distinct orientations that are not flat are needed. For example, portrait and face-up
    // count as one, while portrait and landscape-left count as two and pass.
    return rotations > 1;
}

QString SensorsState::proximityLine() const {
    return QStringLiteral("Near now: ") + (proximityNear ? QStringLiteral("YES") : QStringLiteral("no")) +
           QStringLiteral("   (covered ") + mark(proximitySeenNear) + QStringLiteral(" then uncovered ") +
           mark(proximitySeenFar) + QLatin1Char(')');
}

QString SensorsState::proximityValue() const {
    return QStringLiteral("near seen: ") + flag(proximitySeenNear) + QStringLiteral(", far seen: ") +
           flag(proximitySeenFar);
}

QString SensorsState::brightnessLine() const {
    return QStringLiteral("Screen brightness now ") + twoDecimals(brightness) + QStringLiteral(" (started ") +
           twoDecimals(startBrightness) + QLatin1Char(')');
}

QString SensorsState::brightnessValue() const {
    return QStringLiteral("auto-brightness moved ") + twoDecimals(startBrightness) + QStringLiteral(" → ") +
           twoDecimals(brightness);
}

QString SensorsState::orientationsLine() const {
    // An empty set shows "-" here but an empty string in orientationsValue.
    return QStringLiteral("Seen: ") + (orientations.empty()
                                           ? QStringLiteral("-")
                                           : sortedNames(orientations).join(QStringLiteral(", ")));
}

QString SensorsState::orientationsValue() const {
    return sortedNames(orientations).join(QLatin1Char(','));
}

} // namespace velk
