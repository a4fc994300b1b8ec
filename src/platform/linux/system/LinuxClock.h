/*
 * Supplies wall-clock time, coroutine sleeps and context-bound delayed callbacks on Linux, built
 * on Qt's clock and timers.
 */
#pragma once

#include "platform/Clock.h"

namespace velk {

class LinuxClock final : public Clock {
public:
    qint64 nowMs() const override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    void callAfter(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) override;
};

} // namespace velk
