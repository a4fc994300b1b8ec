/*
 * Presents a widget over the presenter's window as a black overlay and switches that window to
 * full screen while it is up. present() builds the cover and opens it, then fillDisplay saves the
 * window's state and geometry before changing them. closing(), the overlay's close hook, puts both
 * back. The event filter turns a non-spontaneous hide of the window into dismiss(). of() walks up
 * from any widget inside the content to find the cover that holds it.
 */
#include "FullScreenCover.h"

#include "Theme.h"

#include <QEvent>
#include <QVBoxLayout>

namespace velk {

FullScreenCover::FullScreenCover(QWidget* presenter, QWidget* content, std::function<void()> onClose)
    : Overlay(presenter, std::move(onClose), color(SystemColor::black))
    , m_content(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The content moves into the cover and fills it, with no margins.
    layout->addWidget(content);
}

FullScreenCover* FullScreenCover::present(QWidget* presenter, QWidget* content,
                                          std::function<void()> onClose) {
    auto* cover = new FullScreenCover(presenter, content, std::move(onClose));
    cover->open();
    // This runs after open(), so the overlay is up before the window is made full screen.
    cover->fillDisplay();
    return cover;
}

FullScreenCover* FullScreenCover::of(const QWidget* widget) {
    // The walk starts with the widget itself. The const_cast lets qobject_cast return a non-const
    // cover.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* cover = qobject_cast<FullScreenCover*>(const_cast<QWidget*>(w)))
            return cover;
    return nullptr;
}

void FullScreenCover::fillDisplay() {
    // A test of the panel is judged on the whole panel, not on the phone-sized window.
    QWidget* window = parentWidget();
    // Saved before any change, so closing() can restore exactly what the window had.
    m_stateBefore = window->windowState();
    m_geometryBefore = window->geometry();
    if (window->isVisible())
        window->showFullScreen();
    else
        window->setWindowState((m_stateBefore & ~(Qt::WindowMinimized | Qt::WindowMaximized)) |
                               Qt::WindowFullScreen);
}

void FullScreenCover::closing() {
    QWidget* window = parentWidget();
    window->setWindowState(m_stateBefore);
    // The geometry goes back only for a normal window; for a minimised, maximised or full-screen
    // window the restored state decides the geometry.
    if (!(m_stateBefore & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        window->setGeometry(m_geometryBefore);
}

bool FullScreenCover::eventFilter(QObject* watched, QEvent* event) {
    // The window closing (not minimised: that hide is spontaneous) ends the test.
    if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous())
        dismiss();
    return Overlay::eventFilter(watched, event);
}

} // namespace velk
