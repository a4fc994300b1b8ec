#include "MicRun.h"

#include "MeasurementSentences.h"
#include "MicPermission.h"
#include "SoundMeter.h"
#include "SoundServerWait.h"
#include "platform/AudioSession.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"

using namespace std::chrono_literals;

namespace velk {

MicRun::MicRun(const Environment& env, qint64 testId, MicOrientation orientation)
    : m_env(env)
    , m_testId(testId)
    , m_orientation(orientation)
    , m_meter(std::make_unique<SoundMeter>(env)) {}

MicRun::~MicRun() = default;

void MicRun::measure(const std::shared_ptr<MicRun>& run) {
    // Set before the permission is asked: a second tap meanwhile starts nothing.
    if (run->m_started)
        return;
    run->m_started = true;
    keepAlive(run);
}

QCoro::Task<> MicRun::keepAlive(std::shared_ptr<MicRun> run) {
    co_await run->steps();
}

QCoro::Task<> MicRun::steps() {
    const bool granted = co_await requestMic(m_env);
    if (!granted) {
        m_result = QStringLiteral("Microphone permission denied: allow it in Settings.");
        m_started = false;
        emit changed();
        co_return;
    }
    // Only this run's outcome is shown.
    m_result.clear();
    m_good = false;
    m_failed = false;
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
    }
    // A microphone that does not start gives the meter's reason; the operator still judges.
    if (!m_meter->start(m_orientation, false)) {
        fail();
        co_return;
    }

    for (int second = 1; second <= 4 && !m_meter->interrupted(); ++second) {
        m_seconds = second;
        emit changed();
        co_await clock.sleep(1s);
    }
    const std::optional<SoundMeter::Reading> reading = m_meter->reading(2);
    m_meter->stop();
    // Capture that ended by itself measured only part of the window: no measurement.
    if (m_meter->interrupted()) {
        fail();
        co_return;
    }

    const Sentence sentence = micSentence(reading);
    m_result = sentence.text;
    m_good = sentence.good;
    finish();
}

void MicRun::fail() {
    m_result = m_meter->statusText();
    m_failed = true;
    finish();
}

void MicRun::finish() {
    m_env.store.markRan({m_testId});
    m_started = false;
    emit changed();
}

} // namespace velk
