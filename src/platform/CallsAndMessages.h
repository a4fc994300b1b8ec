#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace velk {

// One phone call as the call observer sees it at one of its changes.
struct ObservedCall {
    // The same for every report of one call.
    QString id;
    bool isOutgoing = false;
    // The call has been connected at some time; stays true once it has ended.
    bool hasConnected = false;
    bool hasEnded = false;
};

// Reports every change of every call of the device, whoever placed it and whichever way it goes,
// from its creation until it is destroyed. A call is reported ended once; nothing of it is
// reported after that. Reports arrive on the main thread.
class CallObserver : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void callChanged(const velk::ObservedCall& call);
};

// Phone calls and text messages as the system offers them to the app.
class CallsAndMessages {
public:
    virtual ~CallsAndMessages() = default;

    // A new observer of the device's calls.
    virtual std::unique_ptr<CallObserver> makeCallObserver() = 0;

    // Hands the URL text `url` to the system and returns at once; the app does not learn what
    // came of it. For a "tel://" URL the system first asks the operator, over `presenter`'s
    // window, whether to call that number, and dials only on "Call".
    virtual void openURL(const QString& url, QWidget* presenter) = 0;

    // Whether the device can send text messages now.
    virtual QCoro::Task<bool> canSendText() = 0;
    // Sends one text message; true when it went out, false when it could not be sent.
    virtual QCoro::Task<bool> sendText(QString recipient, QString body) = 0;
};

} // namespace velk
