#pragma once

#include "platform/CallsAndMessages.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace velk {

// Calls and messages a test scripts: every URL handed over is kept (nothing is asked or dialled),
// `report` delivers a call change to every live observer, and messages go out (or not) as
// `sendSucceeds` says. By default the device can send texts.
class FakeCallsAndMessages final : public CallsAndMessages {
public:
    std::unique_ptr<CallObserver> makeCallObserver() override;
    void openURL(const QString& url, QWidget* presenter) override;
    QCoro::Task<bool> canSendText() override;
    QCoro::Task<bool> sendText(QString recipient, QString body) override;

    // Sends `call` to every observer that still exists.
    void report(const ObservedCall& call);
    int liveObservers() const;

    struct Message {
        QString recipient;
        QString body;
    };

    bool canSend = true;
    bool sendSucceeds = true;
    QStringList openedURLs;
    QList<Message> sentMessages;

private:
    QList<QPointer<CallObserver>> m_observers;
};

} // namespace velk
