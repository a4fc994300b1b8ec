#pragma once

#include "platform/CallsAndMessages.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace velk {

// Tells the sends of a FakeCallsAndMessages that wait to end.
class FakeSendGate : public QObject {
    Q_OBJECT

signals:
    void opened();
};

// Calls and messages a test scripts: every URL handed over is kept and answered with `handOver`
// (nothing is asked or dialled), `report` delivers a call change to every live observer, the
// device can send texts as `sending` says, and messages end as `sendResult` says, at once or,
// while `holdSends`, when the test calls `finishSends`. By default texts can be sent and go out.
class FakeCallsAndMessages final : public CallsAndMessages {
public:
    std::unique_ptr<CallObserver> makeCallObserver() override;
    QCoro::Task<URLHandOver> openURL(QString url, QWidget* presenter) override;
    QCoro::Task<TextSending> canSendText() override;
    QCoro::Task<TextSendResult> sendText(QString recipient, QString body) override;

    // Sends `call` to every observer that still exists.
    void report(const ObservedCall& call);
    int liveObservers() const;
    // Ends every send that waits, with `sendResult`, once the event loop runs.
    void finishSends();

    struct Message {
        QString recipient;
        QString body;
    };

    URLHandOver handOver = URLHandOver::handedOver;
    TextSending sending = TextSending::possible;
    TextSendResult sendResult = TextSendResult::sent;
    bool holdSends = false;
    QStringList openedURLs;
    QList<Message> sentMessages;

private:
    QList<QPointer<CallObserver>> m_observers;
    FakeSendGate m_sendGate;
};

} // namespace velk
