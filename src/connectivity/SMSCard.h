#pragma once

#include "SMSComposer.h"
#include "platform/CallsAndMessages.h"
#include "results/Catalogue.h"
#include "results/Environment.h"
#include "ui/Sheet.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace velk {

class AbsentPartLine;
class Button;
class Label;
class TestCard;
class TextField;

// The SMS test's card: the operator types a number and composes a test message to it. A
// composer that reports sent or failed marks the test as exercised; a cancelled one, or one that
// could not reach the modem, does not. The last outcome is also the card's value text; "Sending…"
// shows while a send waits. Whether the device can send texts is asked each time the card is
// shown: a device that cannot gets the card's absent line beside a disabled compose button.
class SMSCard : public QWidget {
    Q_OBJECT

public:
    SMSCard(const Environment& env, const QTest& test, QWidget* parent = nullptr);
    ~SMSCard() override;

    // The composer's result handler.
    void smsFinished(MessageComposeResult result);

    QString outcome() const { return m_outcome; }
    // The composer sheet is up.
    bool showing() const { return m_sheet != nullptr; }

    // The parts, for tests and screenshots.
    TestCard* card() const { return m_card; }
    AbsentPartLine* cannotSendLine() const { return m_cannotSend; }
    // "Could not reach the modem." while the modem does not answer whether texts can be sent.
    Label* modemLine() const { return m_modem; }
    TextField* numberField() const { return m_number; }
    Button* composeButton() const { return m_compose; }
    Label* outcomeLabel() const { return m_outcomeLine; }
    Sheet* sheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeControls();
    void compose();
    void refresh();

    Environment m_env;
    QTest m_test;
    // Whether the device can send texts; none until it has answered.
    std::optional<TextSending> m_sending;
    QString m_outcome;
    // A send has begun and its outcome has not come yet.
    bool m_sendWaits = false;
    QPointer<Sheet> m_sheet;

    TestCard* m_card = nullptr;
    AbsentPartLine* m_cannotSend = nullptr;
    Label* m_modem = nullptr;
    TextField* m_number = nullptr;
    Button* m_compose = nullptr;
    Label* m_outcomeLine = nullptr;
};

} // namespace velk
