#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>

namespace velk {

// A method call that never starts a service that is not running unless `autoStart`. Arguments
// are added with `<<`.
QDBusMessage dbusMethodCall(const QString& service, const QString& path, const QString& interface,
                            const QString& method, bool autoStart = false);

// `message` sent on `bus` and awaited without blocking the thread; the reply, or an error reply
// when the call failed or no answer came within `timeoutMs`.
QCoro::Task<QDBusMessage> callDBus(QDBusConnection bus, QDBusMessage message, int timeoutMs);

// Whether `name` has an owner on `bus` now; no on any error or no answer in time.
QCoro::Task<bool> dbusNameHasOwner(QDBusConnection bus, QString name, int timeoutMs);

} // namespace velk
