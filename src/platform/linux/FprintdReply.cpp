/*
 * Turns D-Bus replies into a biometric reading. The device list and each device's enrolled fingers
 * are parsed into optionals, where nullopt means the reply could not be read, and readingFrom
 * combines them. Parsing accepts both a marshalled bus argument and a list built locally.
 */
#include "FprintdReply.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <algorithm>

namespace velk::fprintd {

namespace {

std::optional<QVariant> onlyReplyArgument(const QDBusMessage& reply) {
    // Only a proper reply with exactly one argument is read; an error reply, or zero or several
    // arguments, gives nullopt.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    return reply.arguments().constFirst();
}

} // namespace

std::optional<QStringList> devicesFromReply(const QDBusMessage& reply) {
    const std::optional<QVariant> argument = onlyReplyArgument(reply);
    if (!argument)
        return std::nullopt;
    QList<QDBusObjectPath> paths;
    // A D-Bus argument when it came over the bus, a list when the reply was built here.
    if (argument->canConvert<QDBusArgument>()) {
        const QDBusArgument marshalled = argument->value<QDBusArgument>();
        // Any signature other than an array of object paths is rejected before the cast.
        if (marshalled.currentSignature() != QLatin1String("ao"))
            return std::nullopt;
        paths = qdbus_cast<QList<QDBusObjectPath>>(marshalled);
    } else if (argument->metaType() == QMetaType::fromType<QList<QDBusObjectPath>>()) {
        paths = argument->value<QList<QDBusObjectPath>>();
    } else {
        return std::nullopt;
    }
    QStringList devices;
    for (const QDBusObjectPath& path : std::as_const(paths)) {
        // Empty and root paths are dropped, so a reply holding only "/" gives an empty list rather
        // than nullopt.
        if (!path.path().isEmpty() && path.path() != QLatin1String("/"))
            devices.append(path.path());
    }
    return devices;
}

std::optional<QStringList> enrolledFingersFromReply(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorName() == noEnrolledPrints ? std::optional(QStringList()) : std::nullopt;
    const std::optional<QVariant> argument = onlyReplyArgument(reply);
    if (!argument || argument->metaType() != QMetaType::fromType<QStringList>())
        return std::nullopt;
    return argument->toStringList();
}

BiometricReading readingFrom(const std::optional<QStringList>& devices,
                             const QList<std::optional<QStringList>>& enrolledFingers) {
    // A missing or empty device list gives the default reading, whatever the finger replies say.
    if (!devices || devices->isEmpty())
        return {};
    // One readable, non-empty finger list is enough; unreadable replies count as not enrolled.
    const bool enrolled =
        std::any_of(enrolledFingers.cbegin(), enrolledFingers.cend(),
                    [](const std::optional<QStringList>& fingers) { return fingers && !fingers->isEmpty(); });
    return {BiometryType::touchID, enrolled};
}

} // namespace velk::fprintd
