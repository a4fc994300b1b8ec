#pragma once

#include "TestCard.h"

namespace velk {

class Button;
class ResultStore;
class SymbolLabel;

// A test card for a purely visual check: its one control is "I have done this check", which marks
// the test as exercised (unlocking the verdicts) and then reads "Check done". N/A is offered, the
// value is empty and the verdicts are the operator's.
//     section->addRow(new InspectionCard(env, *catalogueTest(73)));
class InspectionCard : public TestCard {
    Q_OBJECT

public:
    InspectionCard(const Environment& env, const QTest& test, QWidget* parent = nullptr);

    Button* doneButton() const { return m_doneButton; }
    SymbolLabel* doneLabel() const { return m_doneLabel; }

private:
    InspectionCard(const Environment& env, const QTest& test, QWidget* controls, QWidget* parent);
    void refreshCheck();

    ResultStore& m_store;
    Button* m_doneButton;
    SymbolLabel* m_doneLabel;
};

} // namespace velk
