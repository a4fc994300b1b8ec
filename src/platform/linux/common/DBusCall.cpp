/*
 * Builds D-Bus method calls and awaits them as coroutines: callDBus answers a disconnected bus
 * with an error reply instead of sending, and dbusNameHasOwner asks the bus daemon's NameHasOwner
 * through callDBus and reduces the reply to a bool.
 */
#include "platform/linux/common/DBusCall.h"

#include "platform/linux/common/DBusValue.h"

#include <QCoro/QCoroDBus>

// Note: braced lists and string literal macros inside these coroutines trip GCC 12; messages are
// built outside them.
namespace velk {

QDBusMessage dbusMethodCall(const QString& service, const QString& path, const QString& interface,
                            const QString& method, bool autoStart) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setAutoStartService(autoStart);
    return message;
}

namespace {

QDBusMessage notConnectedReply(const QDBusMessage& message) {
    return message.createErrorReply(QDBusError::Disconnected, QStringLiteral("not connected"));
}

QDBusMessage nameHasOwnerCall(const QString& name) {
    const QString bus = QStringLiteral("org.freedesktop.DBus");
    QDBusMessage message =
        dbusMethodCall(bus, QStringLiteral("/org/freedesktop/DBus"), bus, QStringLiteral("NameHasOwner"));
    message << name;
    return message;
}

} // namespace

QCoro::Task<QDBusMessage> callDBus(QDBusConnection bus, QDBusMessage message, int timeoutMs) {
    // A Disconnected error reply keeps every path returning a message, so callers check only the
    // reply type.
    if (!bus.isConnected())
        co_return notConnectedReply(message);
    const QDBusPendingCall call = bus.asyncCall(message, timeoutMs);
    co_return co_await qCoro(call).waitForFinished();
}

QCoro::Task<bool> dbusNameHasOwner(QDBusConnection bus, QString name, int timeoutMs) {
    const QDBusMessage reply = co_await callDBus(bus, nameHasOwnerCall(name), timeoutMs);
    // Owned only for a normal reply with exactly one argument holding a bool true; an error reply,
    // a timeout or a non-bool argument all give false.
    const bool owned = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
                       dbusValue<bool>(reply.arguments().constFirst()).value_or(false);
    co_return owned;
}

} // namespace velk
