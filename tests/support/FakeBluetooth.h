#pragma once

#include "platform/Bluetooth.h"

#include <QList>
#include <optional>

namespace velk {

class FakeClock;

// Bluetooth whose state reports a test scripts in virtual time: every central made reports each
// entry of `reports`, `afterMs` after its making, as long as it is alive. By default a central
// never reports (its state stays unknown).
class FakeBluetooth final : public Bluetooth {
public:
    struct Report {
        qint64 afterMs = 0;
        BluetoothState state = BluetoothState::unknown;
    };

    explicit FakeBluetooth(FakeClock& clock);

    std::unique_ptr<BluetoothCentral> makeCentral(const BluetoothCentralOptions& options) override;

    // One report of `state`, `afterMs` after each making.
    void setReport(BluetoothState state, qint64 afterMs = 0) { reports = {{afterMs, state}}; }

    QList<Report> reports;

    // Centrals made so far, those of them still alive, and the options the last one was made with.
    int centralsMade = 0;
    int centralsAlive() const { return *m_alive; }
    std::optional<BluetoothCentralOptions> lastOptions;

private:
    FakeClock& m_clock;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace velk
