#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace velk {

class Battery;
class Clock;
class ResultStore;
struct Environment;

// Guides test 28: every cable out within 60 s, then up to 60 s for charging on a wireless pad. The
// platform cannot tell wireless from wired charging, so the probe only marks test 28 as exercised
// and the operator judges it. One probe for the app (`forApp`); a run is never cancelled.
class WirelessProbe final : public QObject {
    Q_OBJECT

public:
    WirelessProbe(Battery& battery, Clock& clock, QObject* parent = nullptr);

    // The app's probe: a child of the store, made on first use.
    static WirelessProbe& forApp(const Environment& env);

    bool running() const { return m_running; }
    const QString& status() const { return m_status; }

    QCoro::Task<> run(ResultStore& store);

signals:
    void runningChanged();
    void statusChanged();

private:
    bool onPower() const;
    void setRunning(bool running);
    void setStatus(const QString& status);

    Battery& m_battery;
    Clock& m_clock;
    bool m_running = false;
    QString m_status = QStringLiteral("Not run yet.");
};

} // namespace velk
