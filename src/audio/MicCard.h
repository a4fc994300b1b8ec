#pragma once

#include "platform/AudioSession.h"
#include "results/Catalogue.h"
#include "results/Environment.h"

#include <QWidget>
#include <memory>

namespace velk {

class Button;
class Label;
class MicRun;
class ResultStore;
class TestCard;

// The card of one built-in microphone: a four-second measurement with its live level, the play-back
// of the recording, the last run's sentence (or why it measured nothing), and the operator's
// verdict, which records that sentence. The measurement belongs to a run that outlives the card.
class MicCard : public QWidget {
    Q_OBJECT

public:
    MicCard(const Environment& env, const QTest& test, MicOrientation orientation, const QString& label,
            QWidget* parent = nullptr);
    ~MicCard() override;

    MicRun& run() const { return *m_run; }
    TestCard* testCard() const { return m_card; }
    Button* measureButton() const { return m_measure; }
    Button* playBackButton() const { return m_playBack; }
    // Why "Play back" is off while there is a recording: no output to play it on.
    Label* playBackLine() const { return m_playBackLine; }
    Label* resultLabel() const { return m_result; }

private:
    void refresh();

    std::shared_ptr<MicRun> m_run;
    QString m_label;
    TestCard* m_card = nullptr;
    Button* m_measure = nullptr;
    Button* m_playBack = nullptr;
    Label* m_playBackLine = nullptr;
    AudioSession* m_session = nullptr;
    ResultStore& m_store;
    Label* m_result = nullptr;
};

} // namespace velk
