/*
 * Implements the shared probe helpers. A full battery counts as on power, just as charging does.
 * Both setters emit their signal only when the value actually changes, so repeating the same
 * update triggers no redraws.
 */
#include "PowerProbe.h"

#include "platform/Battery.h"

namespace velk {

PowerProbe::PowerProbe(Battery& battery, QObject* parent)
    : QObject(parent)
    , m_battery(battery) {}

bool PowerProbe::onPower() const {
    const BatteryState state = m_battery.state();
    return state == BatteryState::charging || state == BatteryState::full;
}

QString PowerProbe::noBatteryStateStatus() {
    return QStringLiteral("The platform reports no battery state.");
}

void PowerProbe::setRunning(bool running) {
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged();
}

void PowerProbe::setStatus(const QString& status) {
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

} // namespace velk
