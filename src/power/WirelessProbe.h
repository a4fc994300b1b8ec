#pragma once

#include "PowerProbe.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace velk {

class Battery;
class Clock;
class ResultStore;
struct Environment;

// Guides test 28: every cable out within 60 s, then up to 60 s for charging on a wireless pad. The
// platform cannot tell wireless from wired charging, so the probe only marks test 28 as exercised
// and the operator judges it. One probe for the app (`forApp`); a run is never cancelled.
class WirelessProbe final : public PowerProbe {
    Q_OBJECT

public:
    WirelessProbe(Battery& battery, Clock& clock, QObject* parent = nullptr);

    // The app's probe: a child of the store, made on first use.
    static WirelessProbe& forApp(const Environment& env);

    QCoro::Task<> run(ResultStore& store);

private:
    Clock& m_clock;
};

} // namespace velk
