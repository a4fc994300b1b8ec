#pragma once

#include "platform/IdleTimer.h"

#include <QDBusConnection>
#include <memory>

namespace velk {

// Keeps the display awake through the desktop's screen saver inhibition on the session bus
// (org.freedesktop.ScreenSaver). Without a session bus or such a service nothing happens. The
// calls go out in the background: setting never waits for the bus.
class LinuxIdleTimer final : public IdleTimer {
public:
    static constexpr int defaultReplyTimeoutMs = 500;

    explicit LinuxIdleTimer(QDBusConnection bus, int timeoutMs = defaultReplyTimeoutMs);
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
