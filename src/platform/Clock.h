#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <chrono>
#include <functional>

namespace velk {

// Wall-clock time and the waits of the app's timed sequences. Every sleep goes through here, so a
// test clock can run a 40-second sequence in virtual time.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual qint64 nowMs() const = 0;

    // Resumes the awaiting coroutine once the time has passed.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;

    // Runs `action` once after `delay`, unless `context` (an object of the calling thread) has gone
    // by then. The wait ends with `context`: once it is destroyed nothing of the call is left.
    virtual void callAfter(std::chrono::milliseconds delay, QObject* context,
                           std::function<void()> action) = 0;
};

} // namespace velk
