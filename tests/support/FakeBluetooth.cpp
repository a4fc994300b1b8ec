/*
 * Makes Bluetooth centrals whose state reports are scheduled on a FakeClock in virtual time, and
 * counts how many centrals were made and how many are still alive.
 */
#include "FakeBluetooth.h"

#include "FakeClock.h"

namespace velk {

namespace {

class FakeBluetoothCentral final : public BluetoothCentral {
public:
    // All centrals share one counter, so centralsAlive drops as each central is destroyed.
    explicit FakeBluetoothCentral(std::shared_ptr<int> alive)
        : m_alive(std::move(alive)) {
        ++*m_alive;
    }
    ~FakeBluetoothCentral() override { --*m_alive; }

private:
    std::shared_ptr<int> m_alive;
};

} // namespace

FakeBluetooth::FakeBluetooth(FakeClock& clock)
    : m_clock(clock) {}

std::unique_ptr<BluetoothCentral> FakeBluetooth::makeCentral(const BluetoothCentralOptions& options) {
    ++centralsMade;
    lastOptions = options;
    auto central = std::make_unique<FakeBluetoothCentral>(m_alive);
    for (const Report& report : std::as_const(reports)) {
        BluetoothCentral* reporter = central.get();
        // Each report is scheduled afterMs from this making, with the central passed as the
        // context object.
        m_clock.schedule(report.afterMs, reporter,
                         [reporter, state = report.state] { emit reporter->stateUpdated(state); });
    }
    return central;
}

} // namespace velk
