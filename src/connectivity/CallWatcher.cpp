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
        const auto connected = m_connectedAt.constFind(call.id);
        if (connected != m_connectedAt.cend()) {
            m_connectedSeconds = int((m_session.bootTimeMs() - *connected) / 1000);
            m_connectedAt.erase(connected);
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
        if (!m_connectedAt.contains(call.id))
            m_connectedAt.insert(call.id, m_session.bootTimeMs());
        setState(QStringLiteral("Call connected ✓ (speak, listen on the earpiece)"));
    } else if (call.isOutgoing) {
        setState(QStringLiteral("Dialling…"));
    }
    // An incoming call still ringing changes nothing.
}

std::optional<qint64> CallWatcher::connectedAt(const QString& callId) const {
    const auto connected = m_connectedAt.constFind(callId);
    if (connected == m_connectedAt.cend())
        return std::nullopt;
    return *connected;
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
