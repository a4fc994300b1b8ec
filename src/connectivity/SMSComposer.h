#pragma once

#include "ui/Page.h"

#include <functional>
#include <memory>

namespace velk {

class Button;
class CallsAndMessages;
class Label;

// How the message composer finished; `modemUnreachable`: the modem could not be reached, so
// nothing was sent.
enum class MessageComposeResult { cancelled, sent, failed, modemUnreachable };

// The message composer, shown as a sheet: the one recipient, the body "VELK test message", Send
// and Cancel. Send hands the message to the device and waits for it to go out, showing
// "Sending…" meanwhile. The composer reports exactly once: it first closes its sheet, then calls
// `onResult`. Closing the sheet in another way (Escape, a tap beside it) cancels, unless a send
// has begun: that send's outcome is still reported when it comes.
class SMSComposer : public Page {
    Q_OBJECT

public:
    using ResultHandler = std::function<void(MessageComposeResult)>;

    SMSComposer(CallsAndMessages& messages, const QString& number, ResultHandler onResult,
                QWidget* parent = nullptr);
    ~SMSComposer() override;

    static QString body() { return QStringLiteral("VELK test message"); }

    QString number() const { return m_number; }
    Button* sendButton() const { return m_send; }
    Button* cancelButton() const { return m_cancel; }
    Label* sendingLabel() const { return m_sending; }

    // The one report of a composer, kept apart so that a send can finish after its sheet closed.
    struct Outcome {
        ResultHandler onResult;
        bool reported = false;
        bool sending = false;
    };

signals:
    // Send was pressed; the outcome follows through `onResult`.
    void sendStarted();

private:
    void send();
    void cancel();

    CallsAndMessages& m_messages;
    QString m_number;
    std::shared_ptr<Outcome> m_outcome;
    Button* m_send = nullptr;
    Button* m_cancel = nullptr;
    Label* m_sending = nullptr;
};

} // namespace velk
