#include "SpeakerRun.h"

#include "MicPermission.h"
#include "SoundMeter.h"
#include "SoundServerWait.h"
#include "ToneGenerator.h"
#include "platform/AudioSession.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace velk {

namespace {

std::optional<double> averageOf(const std::optional<SoundMeter::Reading>& reading) {
    return reading ? std::optional<double>(reading->average) : std::nullopt;
}

} // namespace

bool hasEarpiece(const AudioSession& session) {
    const QList<AudioOutput> outputs = session.availableOutputs();
    return std::any_of(outputs.begin(), outputs.end(),
                       [](const AudioOutput& output) { return isEarpiece(output); });
}

SpeakerRun::SpeakerRun(const Environment& env, qint64 testId, SpeakerKind kind)
    : m_env(env)
    , m_testId(testId)
    , m_kind(kind)
    , m_meter(std::make_unique<SoundMeter>(env)) {}

SpeakerRun::~SpeakerRun() = default;

void SpeakerRun::measure(const std::shared_ptr<SpeakerRun>& run) {
    // Set before the permission is asked: a second tap meanwhile starts nothing.
    if (run->m_started)
        return;
    run->m_started = true;
    keepAlive(run);
}

QCoro::Task<> SpeakerRun::keepAlive(std::shared_ptr<SpeakerRun> run) {
    co_await run->steps();
}

QCoro::Task<> SpeakerRun::steps() {
    const bool granted = co_await requestMic(m_env);
    if (!granted) {
        m_result = QStringLiteral(
            "Microphone permission denied: allow it in Settings (the mic is used to measure the speaker).");
        m_meterFailed = false;
        m_started = false;
        emit changed();
        co_return;
    }
    // Only this run's outcome is shown.
    m_result.clear();
    m_good = false;
    m_meterFailed = false;
    setBusy(true);

    AudioSession& session = *m_env.platform.audio;
    Clock& clock = *m_env.platform.clock;
    // Devices not known yet are no missing microphone: they are awaited, for a few seconds.
    if (!session.devicesKnown()) {
        m_result = waitingForSoundServerText();
        m_waiting = true;
        emit changed();
        co_await waitForDevices(session, clock);
        m_result.clear();
        m_waiting = false;
        emit changed();
    }
    // The earpiece is heard by the front microphone, the loudspeaker by the bottom one.
    const bool earpiece = m_kind == SpeakerKind::earpiece;
    // No earpiece to play on: its card says so; no other output stands in for it.
    if (earpiece && session.devicesKnown() && !hasEarpiece(session)) {
        m_started = false;
        setBusy(false);
        co_return;
    }
    const bool meterStarted =
        m_meter->start(earpiece ? MicOrientation::front : MicOrientation::bottom, !earpiece).has_value();
    session.overrideOutputPort(earpiece ? AudioPortOverride::none : AudioPortOverride::speaker);

    // The room window starts at the first level, however long the capture takes to deliver it.
    bool heard = false;
    if (meterStarted)
        heard = co_await m_meter->waitForLevel(clock, firstLevelLimit);
    co_await clock.sleep(800ms);
    const std::optional<double> room = averageOf(m_meter->reading(1));
    m_meter->clearSamples();

    ToneGenerator tone(session);
    Sentence sentence;
    if (m_kind == SpeakerKind::balance) {
        tone.play(1.8, -1.0f);
        co_await clock.sleep(2200ms);
        const std::optional<double> left = averageOf(m_meter->reading(3));
        m_meter->clearSamples();
        tone.play(1.8, 1.0f);
        co_await clock.sleep(2200ms);
        const std::optional<double> right = averageOf(m_meter->reading(3));
        sentence = balanceSentence(room, left, right);
    } else {
        tone.play(2.5, 0.0f);
        co_await clock.sleep(3000ms);
        sentence = speakerSentence(m_kind, room, averageOf(m_meter->reading(3)));
    }
    m_meter->stop();
    tone.stop();

    // The microphone (or the sound server) failed, not the speaker: its reason stands in for the
    // sentence.
    if (!meterStarted || m_meter->interrupted())
        sentence = {m_meter->statusText(), false, true};
    else if (!heard)
        sentence = noLevelSentence();
    m_result = sentence.text;
    m_good = sentence.good;
    m_meterFailed = sentence.failed;
    m_env.store.markRan({m_testId});
    m_started = false;
    setBusy(false);
}

void SpeakerRun::setBusy(bool busy) {
    m_busy = busy;
    emit changed();
}

} // namespace velk
