#pragma once

#include "platform/IdleTimer.h"

#include <QDBusConnection>
#include <functional>
#include <memory>

namespace velk {

// Keeps the display awake through the desktop's screen saver inhibition on the session bus
// (org.freedesktop.ScreenSaver). Without a session bus or such a service nothing happens. The
// calls go out in the background: setting never waits for the bus.
//     LinuxIdleTimer timer([] { return QDBusConnection::sessionBus(); });
// With a way to connect instead of a connection, the bus is connected on the thread pool the first
// time the display is kept awake: connecting can take long (without a session bus, libdbus tries
// to start one), and the app's start does not wait for it.
class LinuxIdleTimer final : public IdleTimer {
public:
    static constexpr int defaultReplyTimeoutMs = 500;

    explicit LinuxIdleTimer(QDBusConnection bus, int timeoutMs = defaultReplyTimeoutMs);
    explicit LinuxIdleTimer(std::function<QDBusConnection()> connect, int timeoutMs = defaultReplyTimeoutMs);
    ~LinuxIdleTimer() override;

    bool isDisabled() const override { return m_disabled; }
    void setDisabled(bool disabled) override;

    struct Inhibition;

private:
    bool m_disabled = false;
    // Shared with the calls still under way, which may end after this object.
    std::shared_ptr<Inhibition> m_inhibition;
};

} // namespace velk
