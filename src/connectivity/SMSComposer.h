#pragma once

#include "ui/Page.h"

#include <functional>
#include <memory>

namespace velk {

class Button;
class CallsAndMessages;

// How the message composer finished.
enum class MessageComposeResult { cancelled, sent, failed };

// The message composer, shown as a sheet: the one recipient, the body "VELK test message", Send
// and Cancel. Send hands the message to the device and waits for it to go out. The composer
// reports exactly once: it first closes its sheet, then calls `onResult`. Closing the sheet in
// another way (Escape, a tap beside it) cancels, unless a send has begun: that send's outcome is
// still reported when it comes.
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

    // The one report of a composer, kept apart so that a send can finish after its sheet closed.
    struct Outcome {
        ResultHandler onResult;
        bool reported = false;
        bool sending = false;
    };

private:
    void send();
    void cancel();

    CallsAndMessages& m_messages;
    QString m_number;
    std::shared_ptr<Outcome> m_outcome;
    Button* m_send = nullptr;
    Button* m_cancel = nullptr;
};

} // namespace velk
