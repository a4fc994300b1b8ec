#pragma once

#include <QString>

class QInputDevice;

namespace velk {

// The touch tests credit only the touchscreen itself: a mouse, a touchpad or a pen, and the mouse
// events Qt makes from touches, stand in for no finger on the panel.
bool isTouchScreen(const QInputDevice* device);
// Qt lists a touchscreen on this machine.
bool hasTouchScreen();
// The line a touch test shows in its header when there is none.
QString noTouchScreenText();

} // namespace velk
