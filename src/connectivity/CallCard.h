#pragma once

#include "platform/CallsAndMessages.h"
#include "results/Catalogue.h"
#include "results/Environment.h"

#include <QPointer>
#include <QWidget>

namespace velk {

class AbsentPartLine;
class Button;
class CallWatcher;
class Label;
class TestCard;
class TextField;

// The call test's card: the operator types a number and presses "Call"; the system confirms
// and dials. The test counts as exercised once a call has ended, once the app becomes active
// again after "Call", or with "I made the call and listened both ways"; the operator then gives
// the verdict. A call that nothing on the device can place gets the card's absent line. Its call
// watcher, made when the card is first shown and living with the card, follows only the call
// this card placed.
class CallCard : public QWidget {
    Q_OBJECT

public:
    CallCard(const Environment& env, const QTest& test, QWidget* parent = nullptr);
    ~CallCard() override;

    // The action of "Call": hands "tel://" and the dial form of the number to the system.
    void dial();
    // A "tel://" URL has been handed to the system from this card.
    bool dialed() const { return m_dialed; }
    // The value text the verdict buttons record.
    QString valueText() const;

    // The parts, for tests and screenshots.
    TestCard* card() const { return m_card; }
    TextField* numberField() const { return m_number; }
    Button* callButton() const { return m_call; }
    Label* stateLabel() const { return m_state; }
    // "Could not reach the modem." after a "Call" the modem did not answer; hidden otherwise.
    Label* handOverLabel() const { return m_handOver; }
    // Shown after a "Call" that nothing on the device could place.
    AbsentPartLine* absentLine() const { return m_absent; }
    Button* madeCallButton() const { return m_madeCall; }
    Label* madeCallCaption() const { return m_madeCallCaption; }
    // Null until the card is first shown.
    CallWatcher* watcher() const { return m_watcher; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeControls();
    void handedOver(URLHandOver handOver);
    void refresh();

    Environment m_env;
    QTest m_test;
    bool m_dialed = false;
    CallWatcher* m_watcher = nullptr;

    TestCard* m_card = nullptr;
    TextField* m_number = nullptr;
    Button* m_call = nullptr;
    Label* m_state = nullptr;
    Label* m_handOver = nullptr;
    AbsentPartLine* m_absent = nullptr;
    Button* m_madeCall = nullptr;
    Label* m_madeCallCaption = nullptr;
};

} // namespace velk
