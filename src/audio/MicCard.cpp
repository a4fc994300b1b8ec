/*
 * Builds one microphone test card: a measure button, a play-back button with a line saying why it
 * is off, and a result label. All of these sit inside a TestCard whose verdict reads the run's
 * result. The MicRun is held by shared pointer, and MicRun::measure keeps it alive for the length
 * of a run. Every source of state feeds refresh, which recomputes all the widgets from scratch:
 * the run, its SoundMeter's running, level and recording signals, the session's device changes,
 * and store changes for this test.
 */
#include "MicCard.h"

#include "MeasurementSentences.h"
#include "MicRun.h"
#include "SoundMeter.h"
#include "components/TestCard.h"
#include "platform/AudioSession.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QVBoxLayout>

namespace velk {

MicCard::MicCard(const Environment& env, const QTest& test, MicOrientation orientation, const QString& label,
                 QWidget* parent)
    : QWidget(parent)
    , m_run(std::make_shared<MicRun>(env, test.id, orientation))
    , m_label(label)
    , m_session(env.platform.audio.get())
    , m_store(env.store) {
    auto* controls = new QWidget;
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_measure = new Button(QString(), ButtonStyle::bordered);
    column->addWidget(m_measure, 0, Qt::AlignLeft);
    m_playBack = new Button(QStringLiteral("Play back what the mic recorded"), ButtonStyle::bordered);
    column->addWidget(m_playBack, 0, Qt::AlignLeft);
    m_playBackLine = new Label(QStringLiteral("No output device to play the recording on."),
                               TextStyle::footnote, SystemColor::secondaryLabel);
    column->addWidget(m_playBackLine);
    m_result = new Label(QString(), monospacedFont(TextStyle::footnote), color(SystemColor::red));
    column->addWidget(m_result);

    // The verdict lambda captures its own share of the run rather than the card, so it does not
    // depend on the card's lifetime.
    std::shared_ptr<MicRun> run = m_run;
    m_card = new TestCard(
        env, test, true, [run] { return run->result(); }, TestMethod::operatorConfirmed, controls);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);

    SoundMeter* meter = &m_run->meter();
    connect(m_run.get(), &MicRun::changed, this, &MicCard::refresh);
    connect(meter, &SoundMeter::runningChanged, this, &MicCard::refresh);
    connect(meter, &SoundMeter::liveDbChanged, this, &MicCard::refresh);
    connect(meter, &SoundMeter::hasRecordingChanged, this, &MicCard::refresh);
    connect(m_session, &AudioSession::devicesChanged, this, &MicCard::refresh);
    // Only changes to this card's own test matter here; a full reset refreshes regardless.
    connect(&m_store, &ResultStore::resultChanged, this, [this](qint64 id) {
        if (id == m_run->testId())
            refresh();
    });
    connect(&m_store, &ResultStore::resultsReset, this, &MicCard::refresh);
    connect(m_measure, &QAbstractButton::clicked, this, [this] { MicRun::measure(m_run); });
    connect(m_playBack, &QAbstractButton::clicked, this, [this] { m_run->meter().playRecording(); });
    // This first fill sets the button text and visibility before any signal fires.
    refresh();
}

MicCard::~MicCard() = default;

void MicCard::refresh() {
    const SoundMeter& meter = m_run->meter();
    m_measure->setText(meter.running() ? listeningLabel(m_run->seconds(), meter.liveDb())
                                       : QStringLiteral("Measure ") + m_label + QStringLiteral(" (4 s)"));
    // The button is disabled while the meter runs. MicRun::measure also ignores taps during the
    // permission prompt, when the meter has not started yet.
    m_measure->setEnabled(!meter.running());
    // The outputs are read only once there is a recording to play.
    const bool recording = meter.hasRecording();
    const bool output = recording && !m_session->availableOutputs().isEmpty();
    // Play back stays off during a measurement as well as when there is no output.
    m_playBack->setEnabled(output && !meter.running());
    m_playBackLine->setVisible(recording && !output);

    m_result->setText(m_run->result());
    // The label is hidden when it is empty, or when the store already holds the same text for this
    // test, which the TestCard shows itself.
    m_result->setVisible(!m_run->result().isEmpty() &&
                         !sentenceRecorded(m_store, m_run->testId(), m_run->result()));
    // Waiting takes precedence over failed, and failed over good: grey while awaiting the sound
    // server, orange when nothing was measured, green for a passing sentence, red otherwise.
    m_result->setColor(m_run->waiting()  ? SystemColor::secondaryLabel
                       : m_run->failed() ? SystemColor::orange
                       : m_run->good()   ? SystemColor::green
                                         : SystemColor::red);
}

} // namespace velk
