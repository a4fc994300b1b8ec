/*
 * Asks the session bus's screen saver service to hold off the idle timeout while disabled is set,
 * and hands the returned cookie back to release it. The cookie is the only record of a held
 * inhibition: a second disable while one is held sends nothing, and the destructor releases it.
 */
#include "LinuxIdleTimer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace velk {

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

} // namespace

LinuxIdleTimer::LinuxIdleTimer(QDBusConnection bus, int timeoutMs)
    : m_bus(std::move(bus))
    , m_timeoutMs(timeoutMs) {}

LinuxIdleTimer::~LinuxIdleTimer() {
    setDisabled(false);
}

void LinuxIdleTimer::setDisabled(bool disabled) {
    // The wish is kept even when there is no bus, so isDisabled reports what was asked for, not
    // what the desktop granted.
    m_disabled = disabled;
    if (!m_bus.isConnected())
        return;
    if (disabled && !m_cookie) {
        // Never starts the service: a desktop without one simply keeps its own timer.
        QDBusConnectionInterface* names = m_bus.interface();
        if (!names || !names->isServiceRegistered(service).value())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Inhibit"));
        call << QStringLiteral("velk-diagnostics") << QStringLiteral("A test keeps the display awake");
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
        // Any other reply, including an error or a timeout, leaves no cookie, so a later
        // setDisabled(true) tries again.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            m_cookie = reply.arguments().constFirst().toUInt();
    } else if (!disabled && m_cookie) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, service, QStringLiteral("UnInhibit"));
        call << *m_cookie;
        m_bus.call(call, QDBus::Block, m_timeoutMs);
        // Cleared whatever the reply was, so a lost UnInhibit never blocks a fresh Inhibit.
        m_cookie.reset();
    }
}

} // namespace velk
