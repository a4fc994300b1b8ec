/*
 * Waits for an audio session to know its devices, in two ways: a one-off coroutine wait and a
 * long-lived watcher. `waitForDevices` suspends on `DevicesKnown`, which races a `devicesChanged`
 * connection against a clock timer and resumes on whichever fires first; the two triggers share a
 * `Waiter`, so the second one does nothing. `SoundServerWatch` moves between known, waiting and
 * notAnswering, and starts a new timed wait each time the devices go from known to unknown. It
 * numbers its waits so that an old timer is ignored.
 */
#include "SoundServerWait.h"

#include "platform/AudioSession.h"
#include "platform/Clock.h"

#include <coroutine>
#include <memory>

namespace velk {

namespace {

// Resumes its coroutine once the session knows its devices or once the limit has passed,
// whichever comes first, right where it happens.
class DevicesKnown {
public:
    DevicesKnown(AudioSession& session, Clock& clock, std::chrono::milliseconds limit)
        : m_session(session)
        , m_clock(clock)
        , m_limit(limit) {}

    // When the devices are known already, the coroutine does not suspend, and `waitForDevices`
    // returns true at once.
    bool await_ready() const { return m_session.devicesKnown(); }
    void await_suspend(std::coroutine_handle<> caller) {
        // Both lambdas hold the same `Waiter`, so it lives as long as either of them still may
        // fire.
        const auto waiter = std::make_shared<Waiter>();
        waiter->caller = caller;
        AudioSession* session = &m_session;
        // A device change that leaves the devices unknown does not resume; only one that makes
        // them known does.
        waiter->change = QObject::connect(session, &AudioSession::devicesChanged, session, [waiter, session] {
            if (session->devicesKnown())
                waiter->resume();
        });
        // The timer resumes whatever the state, and `await_resume` yields nothing. So
        // `waitForDevices` reads `devicesKnown` again afterwards to tell success from a timeout.
        m_clock.callAfter(m_limit, session, [waiter] { waiter->resume(); });
    }
    void await_resume() const noexcept {}

private:
    // The first of the two resumes; the other then finds nothing to do.
    struct Waiter {
        std::coroutine_handle<> caller;
        QMetaObject::Connection change;
        void resume() {
            // `std::exchange` clears `caller` before resuming, so a later timer or signal returns
            // here.
            if (!caller)
                return;
            QObject::disconnect(change);
            std::exchange(caller, {}).resume();
        }
    };

    AudioSession& m_session;
    Clock& m_clock;
    std::chrono::milliseconds m_limit;
};

} // namespace

QString waitingForSoundServerText() {
    return QStringLiteral("Waiting for the sound server…");
}

QString soundServerNotAnsweringText() {
    return QStringLiteral("The sound server is not answering.");
}

QCoro::Task<bool> waitForDevices(AudioSession& session, Clock& clock, std::chrono::milliseconds limit) {
    co_await DevicesKnown(session, clock, limit);
    co_return session.devicesKnown();
}

SoundServerWatch::SoundServerWatch(AudioSession& session, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_clock(clock) {
    connect(&m_session, &AudioSession::devicesChanged, this, &SoundServerWatch::devicesChanged);
    // The state starts as known, so only devices that are unknown at construction start a wait
    // here.
    if (!m_session.devicesKnown())
        startWaiting();
}

void SoundServerWatch::devicesChanged() {
    // Unknown devices restart the wait only when coming from known. While waiting or notAnswering,
    // the current wait and state stand until the devices are known. `changed` is emitted on every
    // device change, even when the state stays the same.
    if (m_session.devicesKnown())
        m_state = State::known;
    else if (m_state == State::known)
        startWaiting();
    emit changed();
}

void SoundServerWatch::startWaiting() {
    m_state = State::waiting;
    // Each wait takes a new number. Suppose the devices return and go away again: wait 2 has
    // started, so wait 1's timer sees `wait != m_waits` and stops. A timer that fires after the
    // state left waiting also does nothing.
    m_clock.callAfter(soundServerWaitLimit, this, [this, wait = ++m_waits] {
        if (wait != m_waits || m_state != State::waiting)
            return;
        m_state = State::notAnswering;
        emit changed();
    });
}

} // namespace velk
