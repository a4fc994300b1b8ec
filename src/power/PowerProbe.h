#pragma once

#include <QObject>
#include <QString>

namespace velk {

class Battery;

// What the charging and wireless-charging probes share: the published `running` flag that guards
// a run, the status line and whether the battery is on power.
class PowerProbe : public QObject {
    Q_OBJECT

public:
    bool running() const { return m_running; }
    const QString& status() const { return m_status; }

signals:
    void runningChanged();
    void statusChanged();

protected:
    PowerProbe(Battery& battery, QObject* parent);

    bool onPower() const;
    // The status of a run on a device whose battery state the platform does not report.
    static QString noBatteryStateStatus();
    void setRunning(bool running);
    void setStatus(const QString& status);

    Battery& m_battery;

private:
    bool m_running = false;
    QString m_status = QStringLiteral("Not run yet.");
};

} // namespace velk
