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

void CallWatcher::callChanged(const ObservedCall& call) {
    if (call.hasEnded) {
        if (m_connectedAt) {
            m_connectedSeconds = int((m_session.bootTimeMs() - *m_connectedAt) / 1000);
            m_connectedAt.reset();
            setState(QStringLiteral("Call ended after ") + QString::number(m_connectedSeconds) +
                     QStringLiteral(" s."));
        } else {
            setState(QStringLiteral("Call ended without connecting."));
        }
        if (!m_finished) {
            m_finished = true;
            emit finishedChanged();
        }
    } else if (call.hasConnected) {
        if (!m_connectedAt)
            m_connectedAt = m_session.bootTimeMs();
        setState(QStringLiteral("Call connected ✓ (speak, listen on the earpiece)"));
    } else if (call.isOutgoing) {
        setState(QStringLiteral("Dialling…"));
    }
    // An incoming call still ringing changes nothing.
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
