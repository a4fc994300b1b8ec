#include "ChargeProbe.h"

#include "platform/Battery.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "results/Environment.h"
#include "results/NumberText.h"
#include "results/ResultStore.h"

#include <QPointer>
#include <vector>

using namespace std::chrono_literals;

namespace velk {

namespace {

const QString kSampling = QStringLiteral("Charging detected. Sampling… %1 s");
const QString kNoLevel = QStringLiteral("the platform reports no battery level");
const QString kNoTemperature = QStringLiteral("the platform reports no temperature");
const QString kWaitingRise =
    QStringLiteral("Charging is stable. Waiting for the battery to gain 1% to measure the speed… %1 s");

} // namespace

QString thermalName(int state) {
    static const QStringList names{QStringLiteral("nominal"), QStringLiteral("fair"),
                                   QStringLiteral("serious"), QStringLiteral("critical")};
    return names.at(qBound(0, state, 3));
}

ChargeProbe::ChargeProbe(Battery& battery, SystemInfo& system, Clock& clock, QObject* parent)
    : PowerProbe(battery, parent)
    , m_system(system)
    , m_clock(clock) {}

ChargeProbe& ChargeProbe::forApp(const Environment& env) {
    auto* probe = env.store.findChild<ChargeProbe*>(QString(), Qt::FindDirectChildrenOnly);
    if (!probe)
        probe = new ChargeProbe(*env.platform.battery, *env.platform.system, *env.platform.clock, &env.store);
    return *probe;
}

QCoro::Task<> ChargeProbe::run(ResultStore& store) {
    if (running())
        co_return;
    setRunning(true);
    m_battery.setMonitoringEnabled(true);

    // No battery, or one the platform cannot read, is no faulty port.
    if (m_battery.state() == BatteryState::unknown) {
        store.record(26, TestStatus::inconclusive, QStringLiteral("no battery state"),
                     QStringLiteral("the platform reports no battery state"), TestMethod::automated);
        store.record(66, TestStatus::inconclusive, {}, QStringLiteral("not charging"), TestMethod::automated);
        store.record(80, TestStatus::inconclusive, {}, QStringLiteral("not charging"), TestMethod::automated);
        setStatus(noBatteryStateStatus());
        setRunning(false);
        co_return;
    }

    for (int i = 0; i < 60; ++i) {
        if (onPower())
            break;
        setStatus(QStringLiteral("Plug the charger cable in now… (%1 s)").arg(60 - i));
        co_await m_clock.sleep(1s);
    }
    if (!onPower()) {
        store.record(26, TestStatus::fail, QStringLiteral("no charging in 60 s"),
                     QStringLiteral("cable, charger or the charging port may be faulty"),
                     TestMethod::automated);
        store.record(66, TestStatus::inconclusive, {}, QStringLiteral("not charging"), TestMethod::automated);
        store.record(80, TestStatus::inconclusive, {}, QStringLiteral("not charging"), TestMethod::automated);
        setStatus(QStringLiteral("FAIL: the phone never started charging."));
        setRunning(false);
        co_return;
    }

    const float startLevel = m_battery.level();
    std::optional<int> hottest; // none while no tick had a thermal state
    std::vector<bool> samples;
    setStatus(kSampling.arg(45));
    for (int a = 0; a < 45; ++a) {
        co_await m_clock.sleep(1s);
        samples.push_back(onPower());
        if (const std::optional<ThermalState> thermal = m_system.thermalState())
            hottest = std::max(hottest.value_or(0), int(*thermal));
        if (a < 44)
            setStatus(kSampling.arg(44 - a));
    }

    // A level the platform does not report cannot be seen to rise: no waiting for it.
    const auto levelReported = [this, startLevel] { return startLevel >= 0 && m_battery.level() >= 0; };
    int extraSeconds = 0;
    if (levelReported() && m_battery.level() <= startLevel && m_battery.state() != BatteryState::full &&
        startLevel < 0.98f) {
        setStatus(kWaitingRise.arg(75));
        for (int f = 0; f < 75; ++f) {
            co_await m_clock.sleep(1s);
            samples.push_back(onPower());
            extraSeconds = f + 1;
            if (!levelReported() || m_battery.level() > startLevel || m_battery.state() == BatteryState::full)
                break;
            if (f < 74)
                setStatus(kWaitingRise.arg(74 - f));
        }
    }

    const float finalLevel = m_battery.level();
    const bool levelKnown = startLevel >= 0 && finalLevel >= 0;
    const bool full = m_battery.state() == BatteryState::full;
    const int elapsed = 45 + extraSeconds;
    const int dropouts = int(std::count(samples.begin(), samples.end(), false));

    if (dropouts == 0)
        store.record(26, TestStatus::pass, QStringLiteral("charging stable for %1 s").arg(elapsed), {},
                     TestMethod::automated);
    else
        store.record(26, TestStatus::fail, QStringLiteral("%1 dropouts in 45 s").arg(dropouts),
                     QStringLiteral("charging cut in and out: port or cable fault"), TestMethod::automated);

    if (full || finalLevel >= 0.98f) {
        store.record(66, TestStatus::inconclusive, QStringLiteral("battery full"),
                     QStringLiteral("cannot measure speed on a full battery: use a phone below 90%"),
                     TestMethod::automated);
    } else if (!levelKnown) {
        store.record(66, TestStatus::inconclusive, {}, kNoLevel, TestMethod::automated);
    } else {
        const float rise = finalLevel - startLevel;
        const double rate = double(rise) * 100.0 / (elapsed / 60.0);
        const QString value = fixedText(rate, 1) + QStringLiteral(" %/min");
        if (rate > 0)
            store.record(66, TestStatus::pass, value,
                         QStringLiteral("level rose %1% to %2%")
                             .arg(int(startLevel * 100.0f))
                             .arg(int(finalLevel * 100.0f)),
                         TestMethod::automated);
        else
            store.record(66, TestStatus::inconclusive, value,
                         QStringLiteral("level did not rise in 45 s (1% steps): retry longer"),
                         TestMethod::automated);
    }

    // A dropout or heat fails the stability on what was measured; a level or a temperature never
    // read cannot pass it.
    const bool fell = levelKnown && finalLevel < startLevel - 0.005f;
    const bool failed = hottest.value_or(0) > 1 || dropouts > 0 || fell;
    const bool undecided = !failed && (!levelKnown || !hottest);
    const bool good = !failed && !undecided;
    const QString stability = hottest ? QStringLiteral("45 samples, thermal ") + thermalName(*hottest)
                                      : QStringLiteral("45 samples");
    if (undecided)
        store.record(80, TestStatus::inconclusive, stability, levelKnown ? kNoTemperature : kNoLevel,
                     TestMethod::automated);
    else if (good)
        store.record(80, TestStatus::pass, stability, {}, TestMethod::automated);
    else
        store.record(80, TestStatus::fail, stability,
                     QStringLiteral("power dropped, level fell or the phone ran hot"), TestMethod::automated);

    if (undecided)
        setStatus(levelKnown ? QStringLiteral("The platform reports no temperature.")
                             : QStringLiteral("The platform reports no battery level."));
    else
        setStatus(good ? QStringLiteral("PASS: charging is stable.")
                       : QStringLiteral("FAIL: see the lines below."));
    setRunning(false);
}

} // namespace velk
