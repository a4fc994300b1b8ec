/*
 * Decides which observed call belongs to the card and turns that call's updates into a status
 * sentence, a connected duration and a single finished signal. Reports from the observer enter
 * through callChanged. isOwnCall filters them using the expectation set by expectPlacedCall and
 * the set of live calls already seen. setState emits stateChanged for each accepted update.
 */
#include "CallWatcher.h"

#include "platform/Session.h"

namespace velk {

CallWatcher::CallWatcher(CallsAndMessages& calls, const Session& session, QObject* parent)
    : QObject(parent)
    , m_obs(calls.makeCallObserver())
    , m_session(session)
    , m_state(QStringLiteral("No call yet.")) {
    connect(m_obs.get(), &CallObserver::callChanged, this, &CallWatcher::callChanged);
}

CallWatcher::~CallWatcher() = default;

void CallWatcher::expectPlacedCall() {
    m_expecting = true;
}

void CallWatcher::dropExpectedCall() {
    m_expecting = false;
}

bool CallWatcher::isOwnCall(const ObservedCall& call) {
    if (m_call == call.id)
        return true;
    // A call is new only on its first report; ended calls leave the set, so the set holds only
    // live calls.
    const bool isNew = !m_known.contains(call.id);
    if (call.hasEnded)
        m_known.remove(call.id);
    else
        m_known.insert(call.id);
    // Claims a call only if none is followed, one is expected, and the call is new and outgoing.
    // An incoming call, or an outgoing one first seen before Call was pressed, is ignored.
    if (m_call || !m_expecting || !isNew || !call.isOutgoing)
        return false;
    // Clearing the expectation stops a second new outgoing call from being claimed as well.
    m_expecting = false;
    m_call = call.id;
    // From here on the followed call is matched through m_call rather than through the set.
    m_known.remove(call.id);
    return true;
}

void CallWatcher::callChanged(const ObservedCall& call) {
    if (!isOwnCall(call))
        return;
    if (call.hasEnded) {
        if (m_connectedAt) {
            // The difference in boot-time milliseconds is cut to whole seconds: connected at 10000
            // and ended at 12999 gives 2.
            m_connectedSeconds = int((m_session.bootTimeMs() - *m_connectedAt) / 1000);
            setState(QStringLiteral("Call ended after ") + QString::number(m_connectedSeconds) +
                     QStringLiteral(" s."));
        } else {
            setState(QStringLiteral("Call ended without connecting."));
        }
        // Clearing the followed call lets a later expected call be claimed.
        m_call.reset();
        m_connectedAt.reset();
        // m_finished only ever turns true, so finishedChanged fires at most once per watcher.
        if (!m_finished) {
            m_finished = true;
            emit finishedChanged();
        }
    } else if (call.hasConnected) {
        // Keeps the first connect time when the same call is reported connected again.
        if (!m_connectedAt)
            m_connectedAt = m_session.bootTimeMs();
        setState(QStringLiteral("Call connected ✓ (speak, listen on the earpiece)"));
    } else {
        setState(QStringLiteral("Dialling…"));
    }
}

std::optional<qint64> CallWatcher::connectedAt(const QString& callId) const {
    if (m_call != callId)
        return std::nullopt;
    return m_connectedAt;
}

void CallWatcher::setState(const QString& state) {
    m_state = state;
    emit stateChanged();
}

QString callValueText(int connectedSeconds) {
    if (connectedSeconds >= 1)
        return QStringLiteral("call connected ") + QString::number(connectedSeconds) + QStringLiteral(" s");
    return QStringLiteral("call placed, judged by the operator");
}

} // namespace velk
