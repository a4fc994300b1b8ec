#pragma once

#include "results/Environment.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

namespace velk {

// The vibration card's three pulses (a buzz and a heavy knock, then 0.8 s), after which test 15 is
// marked. A run is never cancelled: it keeps this object alive to its end.
class VibrationRun final : public QObject {
    Q_OBJECT

public:
    VibrationRun(const Environment& env, qint64 testId);

    bool busy() const { return m_busy; }

    // Starts the pulses unless they are running.
    static void vibrate(const std::shared_ptr<VibrationRun>& run);

signals:
    void changed();

private:
    static QCoro::Task<> keepAlive(std::shared_ptr<VibrationRun> run);
    QCoro::Task<> pulses();
    void setBusy(bool busy);

    Environment m_env;
    qint64 m_testId;
    bool m_busy = false;
};

} // namespace velk
