#include "platform/linux/system/LinuxClock.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QTimer>

namespace velk {

qint64 LinuxClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<> LinuxClock::sleep(std::chrono::milliseconds duration) {
    co_await QCoro::sleepFor(duration);
}

void LinuxClock::callAfter(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) {
    if (!context)
        return;
    // The timer is the context's child: it and the action go with the context.
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)]() mutable {
        const std::function<void()> run = std::move(action);
        timer->deleteLater();
        run();
    });
    timer->start(delay);
}

} // namespace velk
