#pragma once

#include <QRect>

class QWidget;

namespace velk {

// Popups and dialogs stay inside the app's window, as they would on the phone's screen: Qt sizes
// a combo box's list to its longest option and a file dialog to its own liking, and keeps them
// only on the screen.

// `popup` moved and narrowed (or shortened) so that it lies inside `window`.
QRect insideWindow(const QRect& popup, const QRect& window);

// Moves the top-level `popup` inside the window of `anchor`, frames included, narrowing it where
// it must.
void keepInsideWindow(QWidget& popup, const QWidget& anchor);

} // namespace velk
