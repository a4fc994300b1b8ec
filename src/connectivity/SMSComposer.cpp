/*
 * Shows the composer page and sends the fixed body to its one number, reporting the result through
 * a handler kept in a shared Outcome. The send coroutine holds its own copy of the shared pointer,
 * so a send that finishes after the page is gone still reports. finish makes the report happen
 * once, whichever comes first of Cancel, the end of the send or the destructor.
 */
#include "SMSComposer.h"

#include "platform/CallsAndMessages.h"
#include "platform/OutsideText.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Sheet.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace velk {

namespace {

// Closes the composer's sheet (when it is still open), then reports.
void finish(const std::shared_ptr<SMSComposer::Outcome>& outcome, QWidget* composer,
            MessageComposeResult result) {
    // reported is the once-only guard: a Cancel or a destructor that comes after the report does
    // nothing.
    if (outcome->reported)
        return;
    outcome->reported = true;
    // The composer is null when called from the destructor or when the QPointer has lost the page;
    // no sheet is dismissed then.
    if (Sheet* sheet = composer ? Sheet::of(composer) : nullptr)
        sheet->dismiss();
    if (outcome->onResult)
        outcome->onResult(result);
}

MessageComposeResult composeResult(TextSendResult outcome) {
    switch (outcome) {
    case TextSendResult::sent:
        return MessageComposeResult::sent;
    case TextSendResult::failed:
        return MessageComposeResult::failed;
    case TextSendResult::modemUnreachable:
        return MessageComposeResult::modemUnreachable;
    }
    // Reached only for a value outside the listed cases, which is reported as failed.
    return MessageComposeResult::failed;
}

QCoro::Task<> sendAndFinish(CallsAndMessages& messages, QString recipient, QString body,
                            std::shared_ptr<SMSComposer::Outcome> outcome, QPointer<QWidget> composer) {
    // Recipient and body are held by value in the coroutine, so they remain after it suspends
    // here.
    const TextSendResult sent = co_await messages.sendText(std::move(recipient), std::move(body));
    outcome->sending = false;
    finish(outcome, composer.data(), composeResult(sent));
}

} // namespace

SMSComposer::SMSComposer(CallsAndMessages& messages, const QString& number, ResultHandler onResult,
                         QWidget* parent)
    : Page(parent)
    , m_messages(messages)
    , m_number(number)
    , m_outcome(std::make_shared<Outcome>()) {
    m_outcome->onResult = std::move(onResult);
    setTitleDisplay(TitleDisplay::inlineTitle);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(new Label(QStringLiteral("To: ") + shownText(m_number), TextStyle::body));
    auto* text = new Label(body(), TextStyle::body);
    column->addWidget(text);

    auto* buttons = new QHBoxLayout;
    m_cancel = new Button(QStringLiteral("Cancel"), ButtonStyle::bordered);
    m_send = new Button(QStringLiteral("Send"), ButtonStyle::borderedProminent);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_send);
    column->addLayout(buttons);
    m_sending = new Label(QStringLiteral("Sending…"), TextStyle::footnote, SystemColor::secondaryLabel);
    m_sending->hide();
    column->addWidget(m_sending);
    column->addStretch();
    setContent(content);

    connect(m_send, &QAbstractButton::clicked, this, &SMSComposer::send);
    connect(m_cancel, &QAbstractButton::clicked, this, &SMSComposer::cancel);
}

SMSComposer::~SMSComposer() {
    // The sheet closed without Send or Cancel.
    if (!m_outcome->sending)
        finish(m_outcome, nullptr, MessageComposeResult::cancelled);
}

void SMSComposer::send() {
    // Ignores a second press and any press after the result has been reported.
    if (m_outcome->sending || m_outcome->reported)
        return;
    m_outcome->sending = true;
    m_send->setEnabled(false);
    m_cancel->setEnabled(false);
    m_sending->show();
    emit sendStarted();
    // The coroutine is started and not awaited; the page is passed as a QPointer, so it may be
    // destroyed while the send waits.
    sendAndFinish(m_messages, m_number, body(), m_outcome, this);
}

void SMSComposer::cancel() {
    if (!m_outcome->sending)
        finish(m_outcome, this, MessageComposeResult::cancelled);
}

} // namespace velk
