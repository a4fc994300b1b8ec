#pragma once

#include "PowerProbe.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velk {

class Battery;
class Clock;
class ResultStore;
class SystemInfo;
struct Environment;

// The names of the thermal states by their raw value; a value above 3 reads "critical".
QString thermalName(int state);

// Measures wired charging: waits up to 60 s for power, samples the battery and thermal state for
// 45 s, waits up to 75 s more for the level to gain a step, then records tests 26, 66 and 80.
// A run is never cancelled and a second start while one goes on returns at once. The app has one
// probe (`forApp`), owned by the store's side, so a screen shown anew shows the run going on.
class ChargeProbe final : public PowerProbe {
    Q_OBJECT

public:
    ChargeProbe(Battery& battery, SystemInfo& system, Clock& clock, QObject* parent = nullptr);

    // The app's probe: a child of the store, made on first use.
    static ChargeProbe& forApp(const Environment& env);

    QCoro::Task<> run(ResultStore& store);

private:
    // What the sampling and the wait for a rise saw, for the verdicts.
    struct ChargeSampling {
        float startLevel = -1;
        std::optional<int> hottest; // the highest thermal state seen; none while none was reported
        std::vector<bool> onPower;  // one per tick of both phases
        int extraSeconds = 0;       // the ticks of the wait for a rise
    };

    void recordNoBatteryState(ResultStore& store);
    void recordNoPower(ResultStore& store);
    void recordNotCharging(ResultStore& store);
    // Counts down until the phone is on power; whether it is at the end.
    QCoro::Task<bool> waitForPower();
    // One tick a second: power and thermal state.
    QCoro::Task<ChargeSampling> sample();
    // Only when the level has not risen yet and can: ticks until it does, power noted each tick.
    QCoro::Task<> waitForRise(ChargeSampling& sampling);
    // Records 26, 66 and 80 and the final status.
    void judge(ResultStore& store, const ChargeSampling& sampling);

    SystemInfo& m_system;
    Clock& m_clock;
};

} // namespace velk
