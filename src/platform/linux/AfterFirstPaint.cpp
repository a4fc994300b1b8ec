/*
 * Calls a callback once, after the first widget paint. An application-wide event filter spots that
 * paint, removes itself and queues the call behind it. An optional timer queues the same call in
 * case no paint comes.
 */
#include "platform/linux/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace velk {

AfterFirstPaint::AfterFirstPaint(std::function<void()> callback,
                                 std::optional<std::chrono::milliseconds> latest, QObject* parent)
    : QObject(parent)
    , m_callback(std::move(callback)) {
    QCoreApplication::instance()->installEventFilter(this);
    if (latest)
        QTimer::singleShot(*latest, this, &AfterFirstPaint::fire);
}

AfterFirstPaint::~AfterFirstPaint() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        QCoreApplication::instance()->removeEventFilter(this);
        // Once this paint has gone out.
        QTimer::singleShot(0, this, &AfterFirstPaint::fire);
    }
    return false;
}

void AfterFirstPaint::fire() {
    QCoreApplication::instance()->removeEventFilter(this);
    // std::exchange empties the callback before it runs, so whichever of the paint and the timer
    // arrives second finds nothing to call.
    if (auto callback = std::exchange(m_callback, {}))
        callback();
}

} // namespace velk
