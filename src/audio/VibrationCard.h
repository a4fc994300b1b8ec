#pragma once

#include "results/Catalogue.h"
#include "results/Environment.h"

#include <QWidget>
#include <memory>

namespace velk {

class AbsentPartLine;
class Button;
class TestCard;
class VibrationRun;

// The vibration card (test 15): three pulses of the motor, then the operator's verdict, which
// records "3 pulses". The pulses belong to a run that outlives the card. Without a motor the card
// shows its absent line beside a disabled "Vibrate"; the motor is looked for at each showing.
class VibrationCard : public QWidget {
    Q_OBJECT

public:
    VibrationCard(const Environment& env, const QTest& test, QWidget* parent = nullptr);
    ~VibrationCard() override;

    VibrationRun& run() const { return *m_run; }
    TestCard* testCard() const { return m_card; }
    Button* vibrateButton() const { return m_button; }
    AbsentPartLine* absentLine() const { return m_absent; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    std::shared_ptr<VibrationRun> m_run;
    TestCard* m_card = nullptr;
    Button* m_button = nullptr;
    AbsentPartLine* m_absent = nullptr;
};

} // namespace velk
