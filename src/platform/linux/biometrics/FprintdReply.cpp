/*
 * Turns fprintd's D-Bus replies into plain values without touching the bus. devicesFromReply and
 * enrolledFingersFromReply read the replies gathered for a ReadersAnswer. readingFrom and
 * enrolledReader then judge that answer as a whole. verifyOutcome, callFailure and noReaderFailure
 * word how an authentication ended.
 */
#include "platform/linux/biometrics/FprintdReply.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <algorithm>

namespace velk::fprintd {

namespace {

// Errors of a call that got no answer: none in time, or fprintd not there (any more).
bool isNoAnswer(const QString& errorName) {
    return errorName == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.Disconnected");
}

std::optional<QVariant> onlyReplyArgument(const QDBusMessage& reply) {
    // Only a normal reply with exactly one argument counts; an error, or a reply with zero or two
    // arguments, gives none.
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
        // Anything but an array of object paths is a reply of another shape and is refused, rather
        // than being cast into an empty list.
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
        // Empty and root paths name no reader and are skipped, so a reply listing only such paths
        // gives an empty list, not none.
        if (!path.path().isEmpty() && path.path() != QLatin1String("/"))
            devices.append(path.path());
    }
    return devices;
}

EnrolledAnswer enrolledFingersFromReply(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString name = reply.errorName();
        // No enrolled prints is an answer, not a failure: an empty finger list with no problem.
        if (name == noEnrolledPrints)
            return {QStringList(), BiometricProblem::none};
        if (name == permissionDenied)
            return {std::nullopt, BiometricProblem::accessRefused};
        return {std::nullopt,
                isNoAnswer(name) ? BiometricProblem::serviceNotAnswering : BiometricProblem::none};
    }
    const std::optional<QVariant> argument = onlyReplyArgument(reply);
    // A reply that is not exactly one string list yields the default: no fingers and no problem.
    if (!argument || argument->metaType() != QMetaType::fromType<QStringList>())
        return {};
    return {argument->toStringList(), BiometricProblem::none};
}

BiometricReading readingFrom(const ReadersAnswer& answer) {
    // The checks run in order. No service means no hardware. A service without a usable device
    // list reads as not answering. An empty device list is again no hardware.
    if (!answer.service)
        return {};
    if (!answer.devices)
        return {BiometryType::none, false, BiometricProblem::serviceNotAnswering};
    if (answer.devices->isEmpty())
        return {};
    const auto anyReader = [&](const auto& condition) {
        return std::any_of(answer.enrolled.cbegin(), answer.enrolled.cend(), condition);
    };
    // Any reader with at least one finger makes the reading ready, whatever problems the other
    // readers had.
    if (anyReader([](const EnrolledAnswer& reader) { return reader.fingers && !reader.fingers->isEmpty(); }))
        return {BiometryType::touchID, true, BiometricProblem::none};
    // A refusal says more than a silence: an answer that came later would be refused as well.
    for (const BiometricProblem problem :
         {BiometricProblem::accessRefused, BiometricProblem::serviceNotAnswering}) {
        if (anyReader([problem](const EnrolledAnswer& reader) { return reader.problem == problem; }))
            return {BiometryType::touchID, false, problem};
    }
    return {BiometryType::touchID, false, BiometricProblem::none};
}

std::optional<QString> enrolledReader(const ReadersAnswer& answer) {
    const QStringList readers = answer.devices.value_or(QStringList());
    // Readers and answers are paired by index and the loop stops at the shorter list, so a missing
    // answer never indexes past the end.
    for (qsizetype i = 0; i < readers.size() && i < answer.enrolled.size(); ++i) {
        const std::optional<QStringList>& fingers = answer.enrolled.at(i).fingers;
        if (fingers && !fingers->isEmpty())
            return readers.at(i);
    }
    return std::nullopt;
}

std::optional<BiometricAuthentication> verifyOutcome(const QString& result, bool done) {
    if (result == QLatin1String("verify-match"))
        return BiometricAuthentication{true, std::nullopt};
    // A match ends the verification even when done is false; any other result that comes with done
    // false keeps waiting.
    if (!done)
        return std::nullopt;
    if (result == QLatin1String("verify-no-match"))
        return BiometricAuthentication{false, QStringLiteral("Fingerprint not recognized.")};
    if (result == QLatin1String("verify-disconnected"))
        return BiometricAuthentication{false, disconnectedText};
    // Any other finished result, such as an unknown error, gets the generic failure text.
    return BiometricAuthentication{false, QStringLiteral("The fingerprint reader failed.")};
}

bool mayHaveLostTheReader(const QString& result) {
    return result == QLatin1String("verify-unknown-error");
}

BiometricAuthentication callFailure(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    // No reply and a timeout read as not answering. ServiceUnknown, Disconnected and an empty
    // error name read as the service lost.
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        return {false, notAnsweringText};
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Disconnected") || name.isEmpty())
        return {false, serviceLostText};
    if (name == permissionDenied)
        return {false, accessRefusedText};
    // fprintd words its own errors ("Device was already claimed").
    const QString message = reply.errorMessage().trimmed();
    return {false, message.isEmpty() ? QStringLiteral("The fingerprint reader could not be used.") : message};
}

BiometricAuthentication noReaderFailure(const BiometricReading& reading) {
    switch (reading.problem) {
    case BiometricProblem::accessRefused:
        return {false, accessRefusedText};
    case BiometricProblem::serviceNotAnswering:
        return {false, notAnsweringText};
    case BiometricProblem::none:
        break;
    }
    // With no problem recorded, the failure is that no reader had an enrolled finger.
    return {false, noEnrolledReaderText};
}

} // namespace velk::fprintd
