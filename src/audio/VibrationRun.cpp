/*
 * Runs the vibration test as coroutines. The static entry points hand a `shared_ptr` copy into a
 * coroutine, so the run stays alive until it finishes even if the card is gone.
 */
#include "VibrationRun.h"

#include "platform/Clock.h"
#include "platform/Haptics.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"

using namespace std::chrono_literals;

namespace velk {

VibrationRun::VibrationRun(const Environment& env, qint64 testId)
    : m_env(env)
    , m_testId(testId) {}

void VibrationRun::checkMotor(const std::shared_ptr<VibrationRun>& run) {
    // The task is not awaited; its own copy of `run` keeps the object alive until the answer
    // comes.
    askMotor(run);
}

QCoro::Task<> VibrationRun::askMotor(std::shared_ptr<VibrationRun> run) {
    run->setMotor(co_await run->m_env.platform.haptics->hasMotor());
}

void VibrationRun::vibrate(const std::shared_ptr<VibrationRun>& run) {
    if (run->m_busy)
        return;
    // Busy is set before the coroutine starts, so a second tap meanwhile finds it and returns.
    run->setBusy(true);
    keepAlive(run);
}

QCoro::Task<> VibrationRun::keepAlive(std::shared_ptr<VibrationRun> run) {
    co_await run->pulses();
}

QCoro::Task<> VibrationRun::pulses() {
    Haptics& haptics = *m_env.platform.haptics;
    // The pulses go to the motor this finds.
    setMotor(co_await haptics.hasMotor());
    // `setMotor` has just filled `m_motor`, so dereferencing it here and below is defined.
    if (*m_motor) {
        for (int pulse = 0; pulse < 3; ++pulse) {
            haptics.vibrate();
            haptics.heavyImpact();
            // Each pulse is a buzz, a heavy impact, then 800 ms; three pulses take about 2.4 s.
            co_await m_env.platform.clock->sleep(800ms);
        }
    }
    setBusy(false);
    // Without a motor, only busy is cleared and the test is not marked.
    if (*m_motor)
        m_env.store.markRan({m_testId});
}

void VibrationRun::setBusy(bool busy) {
    m_busy = busy;
    emit changed();
}

void VibrationRun::setMotor(bool motor) {
    m_motor = motor;
    emit changed();
}

} // namespace velk
