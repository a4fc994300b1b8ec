/*
 * Runs the wireless-charging check as a coroutine. It turns battery monitoring on, then gives the
 * operator up to sixty one-second waits to remove every cable, and then up to sixty more to place
 * the phone on a pad, showing a countdown in the status at each step. forApp hands out one probe
 * per store, and a run started while another is active returns at once.
 */
#include "WirelessProbe.h"

#include "platform/Battery.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "results/Environment.h"
#include "results/ResultStore.h"
#include "results/TestIds.h"

using namespace std::chrono_literals;

namespace velk {

WirelessProbe::WirelessProbe(Battery& battery, Clock& clock, QObject* parent)
    : PowerProbe(battery, parent)
    , m_clock(clock) {}

WirelessProbe& WirelessProbe::forApp(const Environment& env) {
    // Only direct children of the store are searched. The first call creates the probe with the
    // store as its parent, and the store then owns it.
    auto* probe = env.store.findChild<WirelessProbe*>(QString(), Qt::FindDirectChildrenOnly);
    if (!probe)
        probe = new WirelessProbe(*env.platform.battery, *env.platform.clock, &env.store);
    return *probe;
}

QCoro::Task<> WirelessProbe::run(ResultStore& store) {
    // Returns without touching the status, so the countdown of the run in progress stays on
    // screen.
    if (running())
        co_return;
    setRunning(true);
    m_battery.setMonitoringEnabled(true);

    // Without a battery state there is no charging to watch: test 28 opens so N/A can be recorded.
    if (m_battery.state() == BatteryState::unknown) {
        setStatus(noBatteryStateStatus());
        store.markRan({TestId::wirelessCharging});
        setRunning(false);
        co_return;
    }

    // The countdown reads 60 on the first pass and 1 on the last, and the loop stops early once
    // power is gone.
    for (int i = 0; i < 60; ++i) {
        if (!onPower())
            break;
        setStatus(QStringLiteral("Unplug the cable now… (%1 s)").arg(60 - i));
        co_await m_clock.sleep(1s);
    }
    // Checked again after the loop, because the loop also ends when a cable is still in after 60
    // s. This exit does not mark the test.
    if (onPower()) {
        setStatus(QStringLiteral("The phone is still on a charger: remove every cable and retry."));
        setRunning(false);
        co_return;
    }

    for (int j = 0; j < 60; ++j) {
        if (onPower())
            break;
        setStatus(QStringLiteral("Put the phone on the wireless charger now… (%1 s)").arg(60 - j));
        co_await m_clock.sleep(1s);
    }
    setStatus(
        onPower()
            ? QStringLiteral("Charging started with no cable ✓ (iOS cannot tell wireless from wired, so "
                             "you confirm no cable was plugged in).")
            : QStringLiteral("No charging detected in 60 s: pad off, misaligned, or wireless charging "
                             "coil faulty."));
    // Marked whether or not charging was seen, because the operator gives the verdict.
    store.markRan({TestId::wirelessCharging});
    setRunning(false);
}

} // namespace velk
