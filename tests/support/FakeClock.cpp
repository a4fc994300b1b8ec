/*
 * Implements virtual time with one waiting list that holds both suspended sleeps and timed calls,
 * each tagged with a deadline and an insertion order. Every resumption takes the earliest
 * deadline, with ties going to the lower order, and moves the time to that deadline. With
 * auto-advance on, a zero-delay timer posts a pump that resumes one waiter per turn of the event
 * loop and posts itself again while any remain. With auto-advance off, only advance drains the
 * list.
 */
#include "FakeClock.h"

#include <QTimer>
#include <algorithm>
#include <limits>

namespace velk {

// Never ready, so every co_await suspends and queues its handle; the coroutine later continues
// from inside resumeEarliestDueBy.
struct FakeClock::Sleep {
    FakeClock* clock;
    qint64 due;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { clock->enqueue(due, handle); }
    void await_resume() const noexcept {}
};

FakeClock::FakeClock(qint64 startMs)
    : m_now(startMs) {}

QCoro::Task<> FakeClock::sleep(std::chrono::milliseconds duration) {
    // A negative duration clamps to zero, so it is due at once and adds nothing to the total.
    const qint64 ms = std::max<qint64>(0, duration.count());
    m_totalSlept += ms;
    co_await Sleep{this, m_now + ms};
}

void FakeClock::callAfter(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) {
    const qint64 ms = std::max<qint64>(0, delay.count());
    m_totalSlept += ms;
    enqueueCall(m_now + ms, context, std::move(action));
}

void FakeClock::schedule(qint64 delayMs, QObject* context, std::function<void()> action) {
    enqueueCall(m_now + std::max<qint64>(0, delayMs), context, std::move(action));
}

void FakeClock::setAutoAdvance(bool on) {
    m_autoAdvance = on;
    if (on)
        schedulePump();
}

void FakeClock::advance(qint64 ms) {
    const qint64 target = m_now + ms;
    // Resumes one due waiter per pass, including waiters that resumed code adds if they fall due
    // by the target. For example, at 1000 with a sleeper due at 1200, advance(500) resumes it at
    // 1200 and then ends at 1500.
    while (resumeEarliestDueBy(target)) {
    }
    m_now = std::max(m_now, target);
}

void FakeClock::enqueue(qint64 due, std::coroutine_handle<> handle) {
    m_waiting.push_back({due, m_nextOrder++, handle, {}, {}});
    schedulePump();
}

void FakeClock::enqueueCall(qint64 due, QObject* context, std::function<void()> action) {
    // A call with no context is never queued.
    if (!context)
        return;
    const quint64 order = m_nextOrder++;
    const QMetaObject::Connection gone =
        connect(context, &QObject::destroyed, this, [this, order] { drop(order); });
    m_waiting.push_back({due, order, {}, std::move(action), gone});
    schedulePump();
}

void FakeClock::drop(quint64 order) {
    std::erase_if(m_waiting, [order](const Waiter& waiter) { return waiter.order == order; });
}

void FakeClock::schedulePump() {
    // At most one pump is posted at a time, and none while nothing waits.
    if (!m_autoAdvance || m_pumpScheduled || m_waiting.empty())
        return;
    m_pumpScheduled = true;
    QTimer::singleShot(0, this, &FakeClock::pump);
}

void FakeClock::pump() {
    m_pumpScheduled = false;
    if (!m_autoAdvance)
        return;
    // The limit is the largest value, so auto-advance jumps straight to the next deadline however
    // far away it is.
    resumeEarliestDueBy(std::numeric_limits<qint64>::max());
    schedulePump();
}

bool FakeClock::resumeEarliestDueBy(qint64 limit) {
    if (m_waiting.empty())
        return false;
    const auto earliest =
        std::min_element(m_waiting.begin(), m_waiting.end(), [](const Waiter& a, const Waiter& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
    if (earliest->due > limit)
        return false;
    // The waiter is taken out before it runs, because the coroutine or call may add or drop
    // waiters and so invalidate the iterator.
    Waiter waiter = std::move(*earliest);
    m_waiting.erase(earliest);
    m_now = std::max(m_now, waiter.due);
    if (waiter.handle) {
        waiter.handle.resume();
    } else {
        // The destroyed connection is cut so it does not outlive the call it guarded.
        disconnect(waiter.contextGone);
        waiter.call();
    }
    return true;
}

} // namespace velk
