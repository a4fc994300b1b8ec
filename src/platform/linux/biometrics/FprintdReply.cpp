#include "platform/linux/biometrics/FprintdReply.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <algorithm>

namespace velk::fprintd {

namespace {

std::optional<QVariant> onlyReplyArgument(const QDBusMessage& reply) {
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
    if (!devices || devices->isEmpty())
        return {};
    const bool enrolled =
        std::any_of(enrolledFingers.cbegin(), enrolledFingers.cend(),
                    [](const std::optional<QStringList>& fingers) { return fingers && !fingers->isEmpty(); });
    return {BiometryType::touchID, enrolled};
}

std::optional<QString> enrolledReader(const std::optional<QStringList>& devices,
                                      const QList<std::optional<QStringList>>& enrolledFingers) {
    const QStringList readers = devices.value_or(QStringList());
    for (qsizetype i = 0; i < readers.size() && i < enrolledFingers.size(); ++i) {
        const std::optional<QStringList>& fingers = enrolledFingers.at(i);
        if (fingers && !fingers->isEmpty())
            return readers.at(i);
    }
    return std::nullopt;
}

std::optional<BiometricAuthentication> verifyOutcome(const QString& result, bool done) {
    if (result == QLatin1String("verify-match"))
        return BiometricAuthentication{true, std::nullopt};
    if (!done)
        return std::nullopt;
    if (result == QLatin1String("verify-no-match"))
        return BiometricAuthentication{false, QStringLiteral("Fingerprint not recognized.")};
    if (result == QLatin1String("verify-disconnected"))
        return BiometricAuthentication{false, QStringLiteral("The fingerprint reader was disconnected.")};
    return BiometricAuthentication{false, QStringLiteral("The fingerprint reader failed.")};
}

BiometricAuthentication callFailure(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        return {false, QStringLiteral("The fingerprint service did not answer.")};
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Disconnected") || name.isEmpty())
        return {false, serviceLostText};
    // fprintd words its own errors ("Device was already claimed").
    const QString message = reply.errorMessage().trimmed();
    return {false, message.isEmpty() ? QStringLiteral("The fingerprint reader could not be used.") : message};
}

} // namespace velk::fprintd
