#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <coroutine>
#include <functional>
#include <vector>

namespace velk {

// Virtual time. A sleep suspends its coroutine; the clock then resumes the sleepers one at a time
// from the event loop, earliest deadline first (and in the order they slept for equal deadlines),
// moving the time to each deadline. A 40-second sequence thus runs in milliseconds, in the same
// order as on a real clock, and the event loop still runs between its steps.
//
// With `setAutoAdvance(false)` sleepers wait until the test calls `advance`.
class FakeClock final : public QObject, public Clock {
    Q_OBJECT

public:
    explicit FakeClock(qint64 startMs = 1'700'000'000'000);

    qint64 nowMs() const override { return m_now; }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    // Counted as a sleep; otherwise as `schedule`.
    void callAfter(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) override;

    void setNow(qint64 ms) { m_now = ms; }
    void setAutoAdvance(bool on);
    // Moves the time forward by `ms`, resuming every sleeper that falls due on the way.
    void advance(qint64 ms);

    // Runs `action` once the time has moved `delayMs` on, unless `context` has gone by then, in
    // deadline order with the sleepers; the call stops waiting when `context` goes. Not counted as
    // a sleep: fakes report in virtual time with it.
    void schedule(qint64 delayMs, QObject* context, std::function<void()> action);

    // The sum of every sleep asked for so far, and how many are waiting now.
    qint64 totalSleptMs() const { return m_totalSlept; }
    int waitingCount() const { return int(m_waiting.size()); }

private:
    // A sleeping coroutine, or else a timed call with the connection that drops it with its context.
    struct Waiter {
        qint64 due;
        quint64 order;
        std::coroutine_handle<> handle;
        std::function<void()> call;
        QMetaObject::Connection contextGone;
    };
    struct Sleep;

    void enqueue(qint64 due, std::coroutine_handle<> handle);
    void enqueueCall(qint64 due, QObject* context, std::function<void()> action);
    void drop(quint64 order);
    void schedulePump();
    void pump();
    bool resumeEarliestDueBy(qint64 limit);

    qint64 m_now;
    qint64 m_totalSlept = 0;
    quint64 m_nextOrder = 0;
    bool m_autoAdvance = true;
    bool m_pumpScheduled = false;
    std::vector<Waiter> m_waiting;
};

} // namespace velk
