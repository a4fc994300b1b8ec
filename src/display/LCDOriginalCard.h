#pragma once

#include "LcdQuestionnaire.h"
#include "results/Environment.h"

#include <QWidget>

namespace velk {

class Button;
class Label;
class MenuPicker;
class ResultLine;

// The display-originality questionnaire (test 81): four questions about the panel, scored into
// "Original", "Copy / aftermarket" or "Unknown" on "Decide: original or copy", which sets the
// store's display verdict and records the test. The parts-history answer is the store's own
// (`partDisplay`); the other three answers and the outcome sentence belong to the card. What the
// app reads of the display is shown as context and does not enter the decision.
class LCDOriginalCard : public QWidget {
    Q_OBJECT

public:
    explicit LCDOriginalCard(const Environment& env, QWidget* parent = nullptr);

    LcdAnswers answers() const;
    QString outcome() const { return m_outcome; }

    // The action of "Decide: original or copy".
    void decide();
    // The action of "Retest" and of "Test again".
    void resetAnswers();

    Label* readingLabel() const { return m_reading; }
    MenuPicker* partPicker() const { return m_part; }
    MenuPicker* trueTonePicker() const { return m_trueTone; }
    MenuPicker* colourPicker() const { return m_colour; }
    MenuPicker* touchPicker() const { return m_touch; }
    Button* decideButton() const { return m_decide; }
    Label* missingLine() const { return m_missing; }
    Label* outcomeLabel() const { return m_outcomeLabel; }
    ResultLine* resultLine() const { return m_resultLine; }
    Button* retestButton() const { return m_retest; }
    Button* testAgainButton() const { return m_testAgain; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    MenuPicker* addPicker(const QString& title, const QStringList& answers);
    void refresh();

    Environment m_env;
    QString m_outcome;

    Label* m_reading;
    MenuPicker* m_part;
    MenuPicker* m_trueTone;
    MenuPicker* m_colour;
    MenuPicker* m_touch;
    Button* m_retest;
    QWidget* m_decideGroup;
    Button* m_decide;
    Label* m_missing;
    Label* m_outcomeLabel;
    ResultLine* m_resultLine;
    Button* m_testAgain;
};

} // namespace velk
