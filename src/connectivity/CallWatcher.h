#pragma once

#include "platform/CallsAndMessages.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace velk {

class Session;

// Follows the one call its card placed and turns each change of it into the card's status
// sentence, the seconds the last connected call lasted and whether a call has ended. The card's
// call is the first outgoing call that appears after the card handed a call to the system
// (`expectPlacedCall`); every other call (incoming, waiting, placed elsewhere, or already there
// before) changes nothing. Times come from the session's monotonic clock.
class CallWatcher : public QObject {
    Q_OBJECT

public:
    CallWatcher(CallsAndMessages& calls, const Session& session, QObject* parent = nullptr);
    ~CallWatcher() override;

    QString state() const { return m_state; }
    int connectedSeconds() const { return m_connectedSeconds; }
    // A call of the card has ended since the watcher was made; never turns back.
    bool finished() const { return m_finished; }
    // When the card's call `callId` was first reported connected, in the session's monotonic
    // milliseconds; none for any other call, before it connects and once it has ended.
    std::optional<qint64> connectedAt(const QString& callId) const;

    // The card handed a call to the system: the next new outgoing call is the card's.
    void expectPlacedCall();
    // The system did not take it: no call of the card is coming.
    void dropExpectedCall();

    // The observer's report of one call's change.
    void callChanged(const ObservedCall& call);

signals:
    void stateChanged();
    void finishedChanged();

private:
    // Whether `call` is the card's: the one followed, or a new outgoing call while one is expected.
    bool isOwnCall(const ObservedCall& call);
    void setState(const QString& state);

    std::unique_ptr<CallObserver> m_obs;
    const Session& m_session;
    QString m_state;
    int m_connectedSeconds = 0;
    bool m_finished = false;
    // The calls reported and not ended: none of them can become the card's.
    QSet<QString> m_known;
    bool m_expecting = false;
    // The card's call while it lasts, and when it connected.
    std::optional<QString> m_call;
    std::optional<qint64> m_connectedAt;
};

// The value text of the call test: "call connected " + seconds + " s" once a call stayed
// connected a second or more, else "call placed, judged by the operator".
QString callValueText(int connectedSeconds);

} // namespace velk
