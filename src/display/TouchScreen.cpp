/*
 * Answers the touch tests' device questions: a device counts only when Qt reports it as a
 * touchscreen, and a null device never counts.
 */
#include "TouchScreen.h"

#include <QInputDevice>
#include <algorithm>

namespace velk {

bool isTouchScreen(const QInputDevice* device) {
    return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}

bool hasTouchScreen() {
    const QList<const QInputDevice*> devices = QInputDevice::devices();
    return std::any_of(devices.begin(), devices.end(), isTouchScreen);
}

QString noTouchScreenText() {
    return QStringLiteral("No touchscreen found on this device.");
}

} // namespace velk
