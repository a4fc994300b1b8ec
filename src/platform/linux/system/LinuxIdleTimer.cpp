#include "platform/linux/system/LinuxIdleTimer.h"

#include "platform/linux/common/DBusCall.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>

namespace velk {

struct LinuxIdleTimer::Inhibition {
    Inhibition(std::optional<QDBusConnection> bus, std::function<QDBusConnection()> connect, int timeoutMs)
        : bus(std::move(bus))
        , connect(std::move(connect))
        , timeoutMs(timeoutMs) {}

    std::optional<QDBusConnection> bus;
    // Makes `bus` when it is first needed, on the thread pool.
    std::function<QDBusConnection()> connect;
    int timeoutMs;
    // What was last asked for.
    bool wanted = false;
    // A sequence of calls is under way; it follows `wanted` until the two agree.
    bool settling = false;
    std::optional<quint32> cookie;
};

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage inhibitCall() {
    QDBusMessage message = dbusMethodCall(service, path, service, QStringLiteral("Inhibit"));
    message << QStringLiteral("velk-diagnostics") << QStringLiteral("A test keeps the display awake");
    return message;
}

void unInhibit(LinuxIdleTimer::Inhibition& inhibition) {
    QDBusMessage message = dbusMethodCall(service, path, service, QStringLiteral("UnInhibit"));
    message << *inhibition.cookie;
    // Nothing to wait for: the answer changes nothing here.
    inhibition.bus->send(message);
    inhibition.cookie.reset();
}

// Brings the inhibition in line with what was last asked, however often that changed meanwhile.
QCoro::Task<> settle(std::shared_ptr<LinuxIdleTimer::Inhibition> inhibition) {
    inhibition->settling = true;
    for (;;) {
        if (!inhibition->wanted && inhibition->cookie) {
            unInhibit(*inhibition);
            continue;
        }
        if (!inhibition->wanted || inhibition->cookie)
            break;
        if (!inhibition->bus) {
            inhibition->bus = co_await QtConcurrent::run(inhibition->connect);
            continue;
        }
        if (!inhibition->bus->isConnected())
            break;
        // Never starts the service: a desktop without one simply keeps its own timer.
        if (!co_await dbusNameHasOwner(*inhibition->bus, service, inhibition->timeoutMs))
            break;
        const QDBusMessage reply = co_await callDBus(*inhibition->bus, inhibitCall(), inhibition->timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            break;
        inhibition->cookie = reply.arguments().constFirst().toUInt();
    }
    inhibition->settling = false;
}

} // namespace

LinuxIdleTimer::LinuxIdleTimer(QDBusConnection bus, int timeoutMs)
    : m_inhibition(std::make_shared<Inhibition>(std::move(bus), nullptr, timeoutMs)) {}

LinuxIdleTimer::LinuxIdleTimer(std::function<QDBusConnection()> connect, int timeoutMs)
    : m_inhibition(std::make_shared<Inhibition>(std::nullopt, std::move(connect), timeoutMs)) {}

LinuxIdleTimer::~LinuxIdleTimer() {
    setDisabled(false);
}

void LinuxIdleTimer::setDisabled(bool disabled) {
    m_disabled = disabled;
    m_inhibition->wanted = disabled;
    if (!m_inhibition->settling)
        settle(m_inhibition);
}

} // namespace velk
