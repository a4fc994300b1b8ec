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

// What came of handing a URL to the system.
enum class URLHandOver {
    // The system took it. For a call it asks the operator first; the app does not learn whether
    // the call was then placed.
    handedOver,
    // Nothing on the device takes it (for a call: nothing can place calls).
    nothingTakesIt,
    // The service that would take it did not answer in time.
    serviceUnreachable,
};

// Whether the device can send text messages now.
enum class TextSending {
    possible,
    // Nothing on the device sends them (no modem for messages, no SIM, messaging off).
    impossible,
    // The modem service did not answer in time.
    modemUnreachable,
};

// How a text message handed to the device ended.
enum class TextSendResult {
    sent,
    // The modem took the message and could not send it.
    failed,
    // The modem could not be reached: nothing was sent.
    modemUnreachable,
};

// Phone calls and text messages as the system offers them to the app.
class CallsAndMessages {
public:
    virtual ~CallsAndMessages() = default;

    // A new observer of the device's calls.
    virtual std::unique_ptr<CallObserver> makeCallObserver() = 0;

    // Hands the URL text `url` to the system. For a "tel://" URL the system first asks the
    // operator, over `presenter`'s window, whether to call that number, and dials only on "Call".
    virtual QCoro::Task<URLHandOver> openURL(QString url, QWidget* presenter) = 0;

    virtual QCoro::Task<TextSending> canSendText() = 0;
    // Sends one text message.
    virtual QCoro::Task<TextSendResult> sendText(QString recipient, QString body) = 0;
};

} // namespace velk
