/*
 * Drives the headphone test card: a label naming the current output route, an absent-part line,
 * and a button that plays a tone. Until the sound server's state is known, the card shows a
 * waiting or not-answering text and keeps the button off. Once it is known, an empty route marks
 * the part absent and disables playing. Playing records the route, marks the test as run and
 * refreshes the card.
 */
#include "HeadphoneCard.h"

#include "OutputRoute.h"
#include "SoundServerWait.h"
#include "ToneGenerator.h"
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

HeadphoneCard::HeadphoneCard(const Environment& env, const QTest& test, QWidget* parent)
    : QWidget(parent)
    , m_env(env)
    , m_testId(test.id)
    , m_server(new SoundServerWatch(*env.platform.audio, *env.platform.clock, this)) {
    auto* controls = new QWidget;
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_output = new Label(QString(), TextStyle::footnote);
    column->addWidget(m_output);
    m_absent = new AbsentPartLine(env.store, test.id);
    column->addWidget(m_absent);
    m_play = new Button(QStringLiteral("Play tone on the current output"), ButtonStyle::bordered);
    column->addWidget(m_play, 0, Qt::AlignLeft);

    // The card reads the route through this lambda, so it reports the route captured at the last
    // play, empty before any play.
    m_card = new TestCard(
        env, test, true, [this] { return m_route; }, TestMethod::operatorConfirmed, controls);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);

    connect(m_play, &QAbstractButton::clicked, this, &HeadphoneCard::playTone);
    connect(m_server, &SoundServerWatch::changed, this, &HeadphoneCard::refreshOutput);
    // The route is read again whenever the card redraws, and when the outputs change.
    connect(&m_env.store, &ResultStore::ranChanged, this, &HeadphoneCard::refreshOutput);
    connect(&m_env.store, &ResultStore::resultChanged, this, [this](qint64 id) {
        // Only result changes for this card's own test trigger a refresh.
        if (id == m_testId)
            refreshOutput();
    });
    refreshOutput();
}

void HeadphoneCard::playTone() {
    AudioSession& session = *m_env.platform.audio;
    session.setCategory(AudioCategory::playback);
    session.setActive(true);
    // The route is captured after the session is activated for playback, so it names where the
    // tone goes.
    m_route = outputRouteDescription(m_env);
    sharedTone(m_env).play(2.0, 0.0f);
    // Marking the test as run emits `ranChanged`, which also refreshes this card; the direct call
    // below keeps the refresh independent of that signal.
    m_env.store.markRan({m_testId});
    refreshOutput();
}

void HeadphoneCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each show re-reads the route, since outputs can change while the card is hidden.
    refreshOutput();
}

void HeadphoneCard::refreshOutput() {
    if (m_server->state() != SoundServerWatch::State::known) {
        // Not known yet is not absent.
        m_output->setText(m_server->state() == SoundServerWatch::State::waiting
                              ? waitingForSoundServerText()
                              : soundServerNotAnsweringText());
        m_output->setVisible(true);
        // While the server is still waiting or not answering, the part is not reported absent.
        m_absent->setAbsent(false);
        m_play->setEnabled(false);
        return;
    }
    // A route without any output: the platform has no output device at all.
    const QString route = outputRouteDescription(m_env);
    m_output->setText(QStringLiteral("Current output: ") + route);
    m_output->setVisible(!route.isEmpty());
    m_absent->setAbsent(route.isEmpty());
    // Nothing to play on: the absent line beside the button says why it is off.
    m_play->setEnabled(!route.isEmpty());
}

} // namespace velk
