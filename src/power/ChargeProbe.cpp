/*
 * Runs the wired charging test as a coroutine and records the USB charging, charging current and
 * charging stability results. run checks the battery state, waits for power, samples power and
 * thermal state once a second, then may wait for the level to rise before judging. Each phase
 * sleeps one second per tick on the injected clock and updates the status line. ChargeSampling
 * carries what the phases saw into judge. There is one probe per app, a child of the result store,
 * so its running flag and status persist when views are rebuilt.
 */
#include "ChargeProbe.h"

#include "platform/Battery.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "results/Environment.h"
#include "results/NumberText.h"
#include "results/ResultStore.h"
#include "results/TestIds.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace velk {

namespace {

// The run's three phases, in seconds of one tick each.
constexpr int powerWaitSeconds = 60;
constexpr int samplingSeconds = 45;
constexpr int riseWaitSeconds = 75;

// A level at or above this is full enough that it cannot be seen to rise.
constexpr float nearlyFull = 0.98f;

const QString kSampling = QStringLiteral("Charging detected. Sampling… %1 s");
const QString kNoLevel = QStringLiteral("the platform reports no battery level");
const QString kNoTemperature = QStringLiteral("the platform reports no temperature");
const QString kNotCharging = QStringLiteral("not charging");
const QString kWaitingRise =
    QStringLiteral("Charging is stable. Waiting for the battery to gain 1% to measure the speed… %1 s");

} // namespace

QString thermalName(int state) {
    static const QStringList names{QStringLiteral("nominal"), QStringLiteral("fair"),
                                   QStringLiteral("serious"), QStringLiteral("critical")};
    // qBound clamps the index, so -1 reads "nominal" and 7 reads "critical".
    return names.at(qBound(0, state, 3));
}

ChargeProbe::ChargeProbe(Battery& battery, SystemInfo& system, Clock& clock, QObject* parent)
    : PowerProbe(battery, parent)
    , m_system(system)
    , m_clock(clock) {}

ChargeProbe& ChargeProbe::forApp(const Environment& env) {
    // Only direct children of the store are searched. The first call creates the probe with the
    // store as parent, so every later view gets the same object and it is destroyed with the
    // store.
    auto* probe = env.store.findChild<ChargeProbe*>(QString(), Qt::FindDirectChildrenOnly);
    if (!probe)
        probe = new ChargeProbe(*env.platform.battery, *env.platform.system, *env.platform.clock, &env.store);
    return *probe;
}

QCoro::Task<> ChargeProbe::run(ResultStore& store) {
    // A second call during a run returns at once, so two runs never interleave their status
    // updates or records.
    if (running())
        co_return;
    setRunning(true);
    // Monitoring is switched on before the first state read and is not switched off again here.
    m_battery.setMonitoringEnabled(true);

    // No battery, or one the platform cannot read, is no faulty port.
    if (m_battery.state() == BatteryState::unknown) {
        // An unknown state ends the run as inconclusive rather than failed, and no waiting
        // happens.
        recordNoBatteryState(store);
    } else if (!co_await waitForPower()) {
        recordNoPower(store);
    } else {
        ChargeSampling sampling = co_await sample();
        co_await waitForRise(sampling);
        judge(store, sampling);
    }
    // Every branch reaches this line, so the running flag clears after any outcome.
    setRunning(false);
}

void ChargeProbe::recordNoBatteryState(ResultStore& store) {
    store.record(TestId::usbCharging, TestStatus::inconclusive, QStringLiteral("no battery state"),
                 QStringLiteral("the platform reports no battery state"), TestMethod::automated);
    recordNotCharging(store);
    setStatus(noBatteryStateStatus());
}

void ChargeProbe::recordNoPower(ResultStore& store) {
    store.record(TestId::usbCharging, TestStatus::fail,
                 QStringLiteral("no charging in %1 s").arg(powerWaitSeconds),
                 QStringLiteral("cable, charger or the charging port may be faulty"), TestMethod::automated);
    recordNotCharging(store);
    setStatus(QStringLiteral("FAIL: the phone never started charging."));
}

void ChargeProbe::recordNotCharging(ResultStore& store) {
    store.record(TestId::chargingCurrent, TestStatus::inconclusive, {}, kNotCharging, TestMethod::automated);
    store.record(TestId::chargingStability, TestStatus::inconclusive, {}, kNotCharging,
                 TestMethod::automated);
}

QCoro::Task<bool> ChargeProbe::waitForPower() {
    for (int i = 0; i < powerWaitSeconds; ++i) {
        // Power is checked before each countdown step, so a phone already on power ends the loop
        // without sleeping.
        if (onPower())
            break;
        setStatus(QStringLiteral("Plug the charger cable in now… (%1 s)").arg(powerWaitSeconds - i));
        co_await m_clock.sleep(1s);
    }
    // Power is read once more after the last sleep, so power that arrives during the final second
    // still counts.
    co_return onPower();
}

QCoro::Task<ChargeProbe::ChargeSampling> ChargeProbe::sample() {
    ChargeSampling sampling;
    // The start level is read before the first sleep. A negative level is treated later as
    // unreported.
    sampling.startLevel = m_battery.level();
    setStatus(kSampling.arg(samplingSeconds));
    for (int a = 0; a < samplingSeconds; ++a) {
        co_await m_clock.sleep(1s);
        sampling.onPower.push_back(onPower());
        // hottest stays empty while no thermal state is ever reported. Once readings exist it
        // keeps their maximum: readings 0, 2, 1 give 2.
        if (const std::optional<ThermalState> thermal = m_system.thermalState())
            sampling.hottest = std::max(sampling.hottest.value_or(0), int(*thermal));
        // The last tick sends no countdown update, because the phase ends right after it.
        if (a < samplingSeconds - 1)
            setStatus(kSampling.arg(samplingSeconds - 1 - a));
    }
    co_return sampling;
}

QCoro::Task<> ChargeProbe::waitForRise(ChargeSampling& sampling) {
    const float startLevel = sampling.startLevel;
    // A level the platform does not report cannot be seen to rise: no waiting for it.
    const auto levelReported = [this, startLevel] { return startLevel >= 0 && m_battery.level() >= 0; };
    // Skips the wait when the level is unreported, has already risen, the state is full, or the
    // start level was 0.98 or more. None of these can show a rise within the wait.
    if (!levelReported() || m_battery.level() > startLevel || m_battery.state() == BatteryState::full ||
        startLevel >= nearlyFull)
        co_return;
    setStatus(kWaitingRise.arg(riseWaitSeconds));
    for (int f = 0; f < riseWaitSeconds; ++f) {
        co_await m_clock.sleep(1s);
        // These ticks extend the power history, so a dropout during the wait also counts in judge.
        sampling.onPower.push_back(onPower());
        // The count is updated on every tick, so judge's elapsed time includes the wait. A rise
        // seen on the 20th tick gives 45 + 20 = 65 s.
        sampling.extraSeconds = f + 1;
        if (!levelReported() || m_battery.level() > startLevel || m_battery.state() == BatteryState::full)
            break;
        if (f < riseWaitSeconds - 1)
            setStatus(kWaitingRise.arg(riseWaitSeconds - 1 - f));
    }
}

void ChargeProbe::judge(ResultStore& store, const ChargeSampling& sampling) {
    const float startLevel = sampling.startLevel;
    const float finalLevel = m_battery.level();
    const bool levelKnown = startLevel >= 0 && finalLevel >= 0;
    const bool full = m_battery.state() == BatteryState::full;
    // elapsed covers both phases and is the rate's time base.
    const int elapsed = samplingSeconds + sampling.extraSeconds;
    const int dropouts = int(std::count(sampling.onPower.begin(), sampling.onPower.end(), false));

    if (dropouts == 0)
        store.record(TestId::usbCharging, TestStatus::pass,
                     QStringLiteral("charging stable for %1 s").arg(elapsed), {}, TestMethod::automated);
    else
        store.record(TestId::usbCharging, TestStatus::fail,
                     QStringLiteral("%1 dropouts in %2 s").arg(dropouts).arg(samplingSeconds),
                     QStringLiteral("charging cut in and out: port or cable fault"), TestMethod::automated);

    // Full is tested before the level arithmetic, because a full or nearly full battery cannot
    // show a meaningful rise.
    if (full || finalLevel >= nearlyFull) {
        store.record(TestId::chargingCurrent, TestStatus::inconclusive, QStringLiteral("battery full"),
                     QStringLiteral("cannot measure speed on a full battery: use a phone below 90%"),
                     TestMethod::automated);
    } else if (!levelKnown) {
        store.record(TestId::chargingCurrent, TestStatus::inconclusive, {}, kNoLevel, TestMethod::automated);
    } else {
        const float rise = finalLevel - startLevel;
        // Levels are fractions, so rise * 100 is percentage points. For example, 0.50 to 0.51 over
        // 65 s gives 1 / (65 / 60), about 0.9 %/min.
        const double rate = double(rise) * 100.0 / (elapsed / 60.0);
        const QString value = fixedText(rate, 1) + QStringLiteral(" %/min");
        // A zero or negative rate is left inconclusive here; a falling level is judged under
        // stability below.
        if (rate > 0)
            store.record(TestId::chargingCurrent, TestStatus::pass, value,
                         QStringLiteral("level rose %1% to %2%")
                             .arg(int(startLevel * 100.0f))
                             .arg(int(finalLevel * 100.0f)),
                         TestMethod::automated);
        else
            store.record(
                TestId::chargingCurrent, TestStatus::inconclusive, value,
                QStringLiteral("level did not rise in %1 s (1% steps): retry longer").arg(samplingSeconds),
                TestMethod::automated);
    }

    // A dropout or heat fails the stability on what was measured; a level or a temperature never
    // read cannot pass it.
    const std::optional<int> hottest = sampling.hottest;
    // The 0.005 margin (half a percentage point) keeps float noise in the level from counting as a
    // fall.
    const bool fell = levelKnown && finalLevel < startLevel - 0.005f;
    // Thermal raw values above 1, which thermalName calls serious or critical, fail the run. A
    // dropout or a fall also fails it, even when other readings are missing.
    const bool failed = hottest.value_or(0) > 1 || dropouts > 0 || fell;
    // The result is undecided only when nothing failed and either the level or the thermal state
    // was never read. A dropout with no thermal reading still fails.
    const bool undecided = !failed && (!levelKnown || !hottest);
    const QString stability =
        hottest ? QStringLiteral("%1 samples, thermal ").arg(samplingSeconds) + thermalName(*hottest)
                : QStringLiteral("%1 samples").arg(samplingSeconds);
    if (undecided)
        store.record(TestId::chargingStability, TestStatus::inconclusive, stability,
                     levelKnown ? kNoTemperature : kNoLevel, TestMethod::automated);
    else if (!failed)
        store.record(TestId::chargingStability, TestStatus::pass, stability, {}, TestMethod::automated);
    else
        store.record(TestId::chargingStability, TestStatus::fail, stability,
                     QStringLiteral("power dropped, level fell or the phone ran hot"), TestMethod::automated);

    // The final status follows the same three-way choice as the stability record.
    if (undecided)
        setStatus(levelKnown ? QStringLiteral("The platform reports no temperature.")
                             : QStringLiteral("The platform reports no battery level."));
    else
        setStatus(failed ? QStringLiteral("FAIL: see the lines below.")
                         : QStringLiteral("PASS: charging is stable."));
}

} // namespace velk
