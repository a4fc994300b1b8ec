#pragma once

#include "results/Environment.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace velk {

// The vibration card's three pulses (a buzz and a heavy knock, then 0.8 s), after which test 15 is
// marked. A run is never cancelled: it keeps this object alive to its end. On a phone without a
// motor nothing pulses and nothing is marked: the card's absent line marks the test.
class VibrationRun final : public QObject {
    Q_OBJECT

public:
    VibrationRun(const Environment& env, qint64 testId);

    bool busy() const { return m_busy; }
    // Whether the platform has a motor; none until it has answered.
    std::optional<bool> motor() const { return m_motor; }

    // Asks the platform whether there is a motor.
    static void checkMotor(const std::shared_ptr<VibrationRun>& run);
    // Starts the pulses unless they are running.
    static void vibrate(const std::shared_ptr<VibrationRun>& run);

signals:
    void changed();

private:
    static QCoro::Task<> askMotor(std::shared_ptr<VibrationRun> run);
    static QCoro::Task<> keepAlive(std::shared_ptr<VibrationRun> run);
    QCoro::Task<> pulses();
    void setBusy(bool busy);
    void setMotor(bool motor);

    Environment m_env;
    qint64 m_testId;
    bool m_busy = false;
    std::optional<bool> m_motor;
};

} // namespace velk
