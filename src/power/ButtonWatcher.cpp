/*
 * Turns session events into evidence that the side button and the volume buttons were pressed. It
 * marks the matching tests as run in the store and emits changed so the view can redraw. start
 * connects to the session's signals and stop drops those connections. The three flags are only
 * ever set, never cleared, so they survive a stop and a later start.
 */
#include "ButtonWatcher.h"

#include "platform/Session.h"
#include "results/ResultStore.h"
#include "results/TestIds.h"

namespace velk {

ButtonWatcher::ButtonWatcher(Session& session, QObject* parent)
    : QObject(parent)
    , m_session(session) {}

void ButtonWatcher::start(ResultStore& store) {
    // Drops the connections from any earlier start first, so repeated starts never attach
    // duplicate handlers.
    stop();
    m_store = &store;
    rebaseVolume();
    // A resign noted before this start must not count as the away period of a later return.
    m_resignedAt.reset();
    m_connections << connect(&m_session, &Session::outputVolumePresenceChanged, this,
                             [this] {
                                 // When the volume becomes readable, its current value becomes the
                                 // baseline, so that reading is not taken as a button press.
                                 rebaseVolume();
                                 emit changed();
                             })
                  << connect(&m_session, &Session::outputVolumeChanged, this, &ButtonWatcher::volumeChanged)
                  << connect(&m_session, &Session::protectedDataWillBecomeUnavailable, this,
                             &ButtonWatcher::deviceLocked)
                  << connect(&m_session, &Session::willResignActive, this, &ButtonWatcher::appResigned)
                  << connect(&m_session, &Session::didBecomeActive, this, &ButtonWatcher::appBecameActive);
    emit changed();
}

void ButtonWatcher::stop() {
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void ButtonWatcher::rebaseVolume() {
    // A volume not read yet is no level to compare with: its first reading is where it stands.
    if (m_session.outputVolumePresence() == SensorPresence::present) {
        m_volume = m_session.outputVolume();
        m_last = m_volume;
    } else {
        m_last = -1;
    }
}

void ButtonWatcher::volumeChanged(float v) {
    // An m_last of -1 means there is no baseline yet, so the first change only sets one. Example:
    // from baseline 0.5, a change to 0.6 sets up and a later 0.4 sets down.
    if (m_last >= 0) {
        if (v > m_last)
            m_volUp = true;
        else if (v < m_last)
            m_volDown = true;
    }
    m_last = v;
    m_volume = v;
    // Both directions are required. Once both have been seen, every later change calls markRan
    // again.
    if (m_volUp && m_volDown && m_store)
        m_store->markRan({TestId::volumeButtons});
    emit changed();
}

void ButtonWatcher::deviceLocked() {
    m_powerSeen = true;
    if (m_store)
        m_store->markRan({TestId::powerButton});
    emit changed();
}

void ButtonWatcher::appResigned() {
    m_resignedAt = m_session.bootTimeMs();
}

void ButtonWatcher::appBecameActive() {
    // Only an absence longer than 1500 ms that ends with protected data available counts. For
    // example, resigning at 10000 ms and returning unlocked at 12000 ms counts; a quick app switch
    // does not.
    if (m_resignedAt && m_session.bootTimeMs() - *m_resignedAt > 1500 &&
        m_session.isProtectedDataAvailable()) {
        m_powerSeen = true;
        if (m_store)
            m_store->markRan({TestId::powerButton});
        emit changed();
    }
    // Cleared on every return, so each return is judged only against its own preceding resign.
    m_resignedAt.reset();
}

} // namespace velk
