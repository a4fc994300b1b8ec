#pragma once

#include <QWidget>

namespace velk {

class InspectionCard;
struct Environment;
struct QTest;

// One row of the list of a catalogue group without a test screen of its own: the inspection
// card of its test and nothing else.
//     section->addRow(new ManualRow(env, test));
class ManualRow : public QWidget {
    Q_OBJECT

public:
    ManualRow(const Environment& env, const QTest& test, QWidget* parent = nullptr);

    InspectionCard* card() const { return m_card; }

private:
    InspectionCard* m_card;
};

} // namespace velk
