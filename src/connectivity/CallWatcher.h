#pragma once

#include "platform/CallsAndMessages.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace velk {

class Session;

// Follows the device's calls (the one the card dialled, other outgoing ones, incoming ones) and
// turns each change into the card's status sentence, the seconds the last connected call lasted
// and whether a call has ended. Times come from the session's monotonic clock. Each call counts
// its seconds from its own connection, whichever calls come before, after or meanwhile.
class CallWatcher : public QObject {
    Q_OBJECT

public:
    CallWatcher(CallsAndMessages& calls, const Session& session, QObject* parent = nullptr);
    ~CallWatcher() override;

    QString state() const { return m_state; }
    int connectedSeconds() const { return m_connectedSeconds; }
    // A call has ended since the watcher was made; never turns back.
    bool finished() const { return m_finished; }
    // When the call `callId` was first reported connected, in the session's monotonic
    // milliseconds; none before it connects and once it has ended.
    std::optional<qint64> connectedAt(const QString& callId) const;

    // The observer's report of one call's change.
    void callChanged(const ObservedCall& call);

signals:
    void stateChanged();
    void finishedChanged();

private:
    void setState(const QString& state);

    std::unique_ptr<CallObserver> m_obs;
    const Session& m_session;
    QString m_state;
    int m_connectedSeconds = 0;
    bool m_finished = false;
    // The connection times of the calls that are connected now, by call.
    QHash<QString, qint64> m_connectedAt;
};

// The value text of the call test: "call connected " + seconds + " s" once a call stayed
// connected a second or more, else "call placed, judged by the operator".
QString callValueText(int connectedSeconds);

} // namespace velk
