/*
 * Builds a speaker card around a shared `SpeakerRun` and a `SoundServerWatch`, and keeps the
 * button, the earpiece's absent line and the result label in step with both. All visible state is
 * recomputed in `refresh`. It runs at construction, on each run change and each watch change, on
 * each store change to this test's result, and on a reset of all results. The card only reads the
 * run and starts it, so a run keeps going whatever happens to the card.
 */
#include "SpeakerCard.h"

#include "SoundServerWait.h"
#include "SpeakerRun.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "platform/AudioSession.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QVBoxLayout>

namespace velk {

SpeakerCard::SpeakerCard(const Environment& env, const QTest& test, SpeakerKind kind, QWidget* parent)
    : QWidget(parent)
    , m_env(env)
    , m_run(std::make_shared<SpeakerRun>(env, test.id, kind))
    , m_server(new SoundServerWatch(*env.platform.audio, *env.platform.clock, this)) {
    auto* controls = new QWidget;
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_button = new Button(QString(), ButtonStyle::bordered);
    column->addWidget(m_button, 0, Qt::AlignLeft);
    // Only the earpiece card has an absent line; elsewhere `m_absent` stays null, and `refresh`
    // checks it before use.
    if (kind == SpeakerKind::earpiece) {
        m_absent = new AbsentPartLine(env.store, test.id);
        column->addWidget(m_absent);
    }
    m_result = new Label(QString(), monospacedFont(TextStyle::footnote), color(SystemColor::red));
    column->addWidget(m_result);

    // The value callback captures its own copy of the run pointer rather than `this`.
    std::shared_ptr<SpeakerRun> run = m_run;
    m_card = new TestCard(
        env, test, true, [run] { return run->result(); }, TestMethod::operatorConfirmed, controls);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);

    connect(m_run.get(), &SpeakerRun::changed, this, &SpeakerCard::refresh);
    connect(m_server, &SoundServerWatch::changed, this, &SpeakerCard::refresh);
    // The store signals every test's changes; only this card's test triggers a refresh.
    connect(&env.store, &ResultStore::resultChanged, this, [this](qint64 id) {
        if (id == m_run->testId())
            refresh();
    });
    connect(&env.store, &ResultStore::resultsReset, this, &SpeakerCard::refresh);
    // `measure` returns at once while a run is started, so a tap that gets through during a run
    // starts nothing.
    connect(m_button, &QAbstractButton::clicked, this, [this] { SpeakerRun::measure(m_run); });
    refresh();
}

SpeakerCard::~SpeakerCard() = default;

void SpeakerCard::refresh() {
    if (m_run->busy())
        m_button->setText(QStringLiteral("Playing…"));
    else if (m_run->kind() == SpeakerKind::balance)
        m_button->setText(QStringLiteral("Play left, then right"));
    else
        m_button->setText(QStringLiteral("Play test tone"));
    // Known to have no earpiece: absent; not known yet is not absent.
    if (m_absent)
        m_absent->setAbsent(m_server->state() == SoundServerWatch::State::known &&
                            !hasEarpiece(*m_env.platform.audio));
    m_button->setEnabled(!m_run->busy() && !(m_absent && m_absent->absent()));

    m_result->setText(m_run->result());
    // The label is hidden when the result is empty or when `sentenceRecorded` reports this result
    // for the test.
    m_result->setVisible(!m_run->result().isEmpty() &&
                         !sentenceRecorded(m_env.store, m_run->testId(), m_run->result()));
    // Waiting outranks a meter failure, and a failure outranks good. So the waiting text is grey
    // even though `good` is false then.
    m_result->setColor(m_run->waiting()       ? SystemColor::secondaryLabel
                       : m_run->meterFailed() ? SystemColor::orange
                       : m_run->good()        ? SystemColor::green
                                              : SystemColor::red);
}

} // namespace velk
