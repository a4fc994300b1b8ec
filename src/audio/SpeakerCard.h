#pragma once

#include "MeasurementSentences.h"
#include "results/Catalogue.h"
#include "results/Environment.h"

#include <QWidget>
#include <memory>

namespace velk {

class AbsentPartLine;
class Button;
class Label;
class SoundServerWatch;
class SpeakerRun;
class TestCard;

// The card of one sound output (loudspeaker, earpiece or the stereo balance): a button that
// measures it through a microphone, the measurement sentence, and the operator's verdict, which
// records the sentence. The measurement belongs to a run that outlives the card. The earpiece is
// an output the platform types as one: without it the card takes the absent path and plays
// nothing (the loudspeaker never stands in for it).
class SpeakerCard : public QWidget {
    Q_OBJECT

public:
    SpeakerCard(const Environment& env, const QTest& test, SpeakerKind kind, QWidget* parent = nullptr);
    ~SpeakerCard() override;

    SpeakerRun& run() const { return *m_run; }
    TestCard* testCard() const { return m_card; }
    Button* measureButton() const { return m_button; }
    Label* resultLabel() const { return m_result; }
    // The earpiece card's line for a platform without an earpiece; null on the other cards.
    AbsentPartLine* absentLine() const { return m_absent; }

private:
    void refresh();

    Environment m_env;
    std::shared_ptr<SpeakerRun> m_run;
    SoundServerWatch* m_server = nullptr;
    AbsentPartLine* m_absent = nullptr;
    TestCard* m_card = nullptr;
    Button* m_button = nullptr;
    Label* m_result = nullptr;
};

} // namespace velk
