/*
 * Builds the SMS test's card and drives it. On each show the platform is asked whether texts can
 * be sent, and that answer, the number field and the last outcome all feed refresh. Compose opens
 * an SMSComposer in a sheet. The composer's result comes back through smsFinished, which records
 * the outcome and marks the test run for sent or failed. A QPointer to the card guards both the
 * result handler and the sheet's close callback, which can fire after the card is gone.
 */
#include "SMSCard.h"

#include "PhoneNumber.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "platform/CallsAndMessages.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/Label.h"
#include "ui/Sheet.h"

#include <QVBoxLayout>

namespace velk {

SMSCard::SMSCard(const Environment& env, const QTest& test, QWidget* parent)
    : QWidget(parent)
    , m_env(env)
    , m_test(test) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_card = new TestCard(
        m_env, m_test, true, [this] { return m_outcome; }, TestMethod::operatorConfirmed, makeControls());
    layout->addWidget(m_card);

    connect(m_number, &QLineEdit::textChanged, this, &SMSCard::refresh);
    connect(m_compose, &QAbstractButton::clicked, this, &SMSCard::compose);
    refresh();
}

SMSCard::~SMSCard() {
    // The sheet goes with its presenter; its composer then finds this card gone.
    if (m_sheet)
        m_sheet->dismiss();
}

QWidget* SMSCard::makeControls() {
    auto* controls = new QWidget;
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_cannotSend =
        new AbsentPartLine(m_env.store, m_test.id,
                           QStringLiteral("This phone cannot send text messages (no SIM / Messages off)."));
    column->addWidget(m_cannotSend);
    m_modem = new Label(QStringLiteral("Could not reach the modem."), TextStyle::footnote,
                        SystemColor::secondaryLabel);
    column->addWidget(m_modem);

    m_number = new TextField(QStringLiteral("Number you may message"), TextField::Look::roundedBorder);
    m_number->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(m_number);

    m_compose = new Button(QStringLiteral("Compose test SMS"), ButtonStyle::borderedProminent);
    column->addWidget(m_compose, 0, Qt::AlignLeft);

    m_outcomeLine = new Label({}, TextStyle::footnote);
    column->addWidget(m_outcomeLine);
    return controls;
}

void SMSCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The answer arrives later; until then m_sending is empty, and an empty optional never equals
    // possible, so compose stays disabled.
    QCoro::connect(m_env.platform.callsAndMessages->canSendText(), this, [this](TextSending sending) {
        m_sending = sending;
        refresh();
    });
}

void SMSCard::compose() {
    // Also stops a second compose while a sheet is up, and a call made directly while the button
    // is disabled.
    if (m_sheet || m_sending != TextSending::possible || !hasEnoughDigits(m_number->text()))
        return;
    QPointer<SMSCard> card = this;
    // The handler checks the QPointer because the composer can report from its destructor, or
    // after an awaited send, when this card may already be destroyed.
    auto* composer = new SMSComposer(*m_env.platform.callsAndMessages, dialForm(m_number->text()),
                                     [card](MessageComposeResult result) {
                                         if (card)
                                             card->smsFinished(result);
                                     });
    // "Sending…" shows from the press of Send until smsFinished clears m_sendWaits.
    connect(composer, &SMSComposer::sendStarted, this, [this] {
        m_sendWaits = true;
        refresh();
    });
    // The close callback clears m_sheet so that compose can open another sheet.
    m_sheet = Sheet::present(this, composer, [card] {
        if (card) {
            card->m_sheet = nullptr;
            card->refresh();
        }
    });
}

void SMSCard::smsFinished(MessageComposeResult result) {
    // The composer closes its sheet before it reports, so the sheet is treated as gone here too.
    m_sheet = nullptr;
    m_sendWaits = false;
    switch (result) {
    case MessageComposeResult::cancelled:
        m_outcome = QStringLiteral("Cancelled: not sent.");
        break;
    // Sent and failed both mean the device tried to send, so both count as exercised; cancelled
    // and modem unreachable do not.
    case MessageComposeResult::sent:
        m_outcome = QStringLiteral("SMS sent ✓");
        m_env.store.markRan({m_test.id});
        break;
    case MessageComposeResult::failed:
        m_outcome = QStringLiteral("Sending failed.");
        m_env.store.markRan({m_test.id});
        break;
    case MessageComposeResult::modemUnreachable:
        m_outcome = QStringLiteral("Could not reach the modem.");
        break;
    }
    refresh();
}

void SMSCard::refresh() {
    // A modem that does not answer is not known to be absent.
    m_cannotSend->setAbsent(m_sending == TextSending::impossible);
    m_modem->setVisible(m_sending == TextSending::modemUnreachable);
    m_compose->setEnabled(m_sending == TextSending::possible && hasEnoughDigits(m_number->text()));
    // A waiting send hides the previous outcome; an empty outcome hides the line, as before any
    // compose.
    const QString outcome = m_sendWaits ? QStringLiteral("Sending…") : m_outcome;
    m_outcomeLine->setText(outcome);
    m_outcomeLine->setVisible(!outcome.isEmpty());
}

} // namespace velk
