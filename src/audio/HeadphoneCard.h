#pragma once

#include "results/Catalogue.h"
#include "results/Environment.h"

#include <QWidget>

namespace velk {

class AbsentPartLine;
class Button;
class Label;
class SoundServerWatch;
class TestCard;

// The headphone / audio output card (test 14): the current output route and a button that plays
// the shared test tone on it. The verdict records the route taken at the last tap. Without any
// output the card says so and the test is marked; while the sound server has not told its
// outputs yet (or is reached again) the card waits for it, a few seconds at most.
class HeadphoneCard : public QWidget {
    Q_OBJECT

public:
    HeadphoneCard(const Environment& env, const QTest& test, QWidget* parent = nullptr);

    // The action of the play button.
    void playTone();

    QString route() const { return m_route; }
    TestCard* testCard() const { return m_card; }
    Label* outputLabel() const { return m_output; }
    AbsentPartLine* absentLine() const { return m_absent; }
    Button* playButton() const { return m_play; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshOutput();

    Environment m_env;
    qint64 m_testId;
    QString m_route;
    SoundServerWatch* m_server = nullptr;
    TestCard* m_card = nullptr;
    Label* m_output = nullptr;
    AbsentPartLine* m_absent = nullptr;
    Button* m_play = nullptr;
};

} // namespace velk
