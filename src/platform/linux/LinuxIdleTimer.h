#pragma once

#include "platform/IdleTimer.h"

#include <QDBusConnection>
#include <optional>

namespace velk {

// Keeps the display awake through the desktop's screen saver inhibition on the session bus
// (org.freedesktop.ScreenSaver). Without a session bus or such a service nothing happens.
class LinuxIdleTimer final : public IdleTimer {
public:
    explicit LinuxIdleTimer(QDBusConnection bus = QDBusConnection::sessionBus(), int timeoutMs = 500);
    ~LinuxIdleTimer() override;

    bool isDisabled() const override { return m_disabled; }
    void setDisabled(bool disabled) override;

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
    bool m_disabled = false;
    std::optional<quint32> m_cookie;
};

} // namespace velk
