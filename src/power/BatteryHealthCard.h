#pragma once

#include <QWidget>

namespace velk {

class Button;
class Label;
class TextField;
class Toggle;
struct Environment;

// The form for the battery figures the phone's own settings show: maximum capacity, cycle count
// and whether a service message is shown. Its fields are view state only and start empty.
class BatteryHealthCard : public QWidget {
    Q_OBJECT

public:
    explicit BatteryHealthCard(const Environment& env, QWidget* parent = nullptr);

    TextField* capacityField() const { return m_cap; }
    TextField* cyclesField() const { return m_cycles; }
    Toggle* serviceSwitch() const { return m_service; }
    Button* saveButton() const { return m_save; }
    Label* messageLabel() const { return m_msg; }

private:
    TextField* m_cap;
    TextField* m_cycles;
    Toggle* m_service;
    Button* m_save;
    Label* m_msg;
};

} // namespace velk
