/*
 * Fits a popup's rectangle inside a window's by shrinking it to at most the window's size and
 * clamping its corner. It then applies that result to a real widget while keeping the frame the
 * platform draws around it.
 */
#include "WindowBounds.h"

#include <QWidget>
#include <algorithm>

namespace velk {

QRect insideWindow(const QRect& popup, const QRect& window) {
    const int width = std::min(popup.width(), window.width());
    const int height = std::min(popup.height(), window.height());
    // Example: a 300-wide popup at x 250 in a window from 0 to 390 is clamped to x 90 (390 - 300),
    // so it ends at the window's right edge.
    const int x = std::clamp(popup.x(), window.left(), window.left() + window.width() - width);
    const int y = std::clamp(popup.y(), window.top(), window.top() + window.height() - height);
    return QRect(x, y, width, height);
}

void keepInsideWindow(QWidget& popup, const QWidget& anchor) {
    const QWidget* window = anchor.window();
    if (window == &popup)
        return;
    // Frames included, where the platform draws them.
    const QRect frame = popup.frameGeometry();
    const QRect inside = insideWindow(frame, window->frameGeometry());
    const QMargins margins(popup.geometry().left() - frame.left(), popup.geometry().top() - frame.top(),
                           frame.right() - popup.geometry().right(),
                           frame.bottom() - popup.geometry().bottom());
    const QRect geometry = inside.marginsRemoved(margins);
    // Size limits are changed only when the size changes, so that a minimum or maximum larger than
    // the window cannot overrule setGeometry.
    if (geometry.size() != popup.size()) {
        popup.setMinimumSize(std::min(popup.minimumWidth(), geometry.width()),
                             std::min(popup.minimumHeight(), geometry.height()));
        popup.setMaximumSize(geometry.size());
    }
    popup.setGeometry(geometry);
}

} // namespace velk
