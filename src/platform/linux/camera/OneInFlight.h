#pragma once

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <utility>

namespace velk {

// Runs one job at a time on the thread pool. A job offered while one runs is refused, so a slow
// worker never builds a queue of camera pictures; each result goes to `onResult` on the thread the
// runner lives on. A job still running when the runner goes finishes on its own and reports nothing.
template <typename Result> class OneInFlight {
public:
    explicit OneInFlight(std::function<void(const Result&)> onResult)
        : m_onResult(std::move(onResult)) {
        QObject::connect(&m_watcher, &QFutureWatcherBase::finished, &m_watcher, [this] { finish(); });
    }
    OneInFlight(const OneInFlight&) = delete;
    OneInFlight& operator=(const OneInFlight&) = delete;
    ~OneInFlight() { m_watcher.disconnect(); }

    // Starts `job`; false (and nothing done) while one is under way.
    bool submit(std::function<Result()> job) {
        if (m_busy)
            return false;
        m_busy = true;
        m_discard = false;
        m_watcher.setFuture(QtConcurrent::run(std::move(job)));
        return true;
    }
    bool isBusy() const { return m_busy; }
    // The job under way, if any, reports nothing when it ends.
    void discardPending() {
        if (m_busy)
            m_discard = true;
    }

private:
    void finish() {
        m_busy = false;
        if (std::exchange(m_discard, false))
            return;
        const QFuture<Result> future = m_watcher.future();
        if (future.resultCount() > 0)
            m_onResult(future.result());
    }

    std::function<void(const Result&)> m_onResult;
    QFutureWatcher<Result> m_watcher;
    bool m_busy = false;
    bool m_discard = false;
};

} // namespace velk
