#pragma once

#include "PowerProbe.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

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
    SystemInfo& m_system;
    Clock& m_clock;
};

} // namespace velk
