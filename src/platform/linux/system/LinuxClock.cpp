#include "platform/linux/system/LinuxClock.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>

namespace velk {

qint64 LinuxClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<> LinuxClock::sleep(std::chrono::milliseconds duration) {
    co_await QCoro::sleepFor(duration);
}

} // namespace velk
