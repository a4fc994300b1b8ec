#pragma once

#include "platform/Biometrics.h"

#include <QDBusMessage>
#include <QList>
#include <QStringList>
#include <optional>

// Reading the replies of fprintd, the system's fingerprint service on the D-Bus. Kept apart from
// the bus so the replies can be checked as values.
namespace velk::fprintd {

inline const QString service = QStringLiteral("net.reactivated.Fprint");
inline const QString managerPath = QStringLiteral("/net/reactivated/Fprint/Manager");
inline const QString managerInterface = QStringLiteral("net.reactivated.Fprint.Manager");
inline const QString deviceInterface = QStringLiteral("net.reactivated.Fprint.Device");
// What ListEnrolledFingers answers for a user without enrolled fingers.
inline const QString noEnrolledPrints = QStringLiteral("net.reactivated.Fprint.Error.NoEnrolledPrints");

// The object paths of the readers in a GetDevices reply; none for an error or a reply of another shape.
std::optional<QStringList> devicesFromReply(const QDBusMessage& reply);
// The fingers of a ListEnrolledFingers reply; empty for the no-enrolled-prints error; none for
// any other error (permission refused, no answer) or a reply of another shape.
std::optional<QStringList> enrolledFingersFromReply(const QDBusMessage& reply);

// What the biometric context reports.
struct BiometricReading {
    BiometryType type = BiometryType::none;
    bool canEvaluate = false;

    friend bool operator==(const BiometricReading&, const BiometricReading&) = default;
};

// Fingerprint readers are Touch ID; ready when a reader has an enrolled finger. No reader (or no
// answer about them) is no biometric hardware. There is no face authentication on this system.
// `enrolledFingers` holds one answer per reader, in the readers' order.
BiometricReading readingFrom(const std::optional<QStringList>& devices,
                             const QList<std::optional<QStringList>>& enrolledFingers);

// The first reader with an enrolled finger; `enrolledFingers` as for `readingFrom`.
std::optional<QString> enrolledReader(const std::optional<QStringList>& devices,
                                      const QList<std::optional<QStringList>>& enrolledFingers);

// What one VerifyStatus signal means: none while the verification goes on (the reader asks for
// another scan), else its outcome. A match succeeds; any other end fails with its own text.
std::optional<BiometricAuthentication> verifyOutcome(const QString& result, bool done);

// The failure of a call to the reader (Claim, VerifyStart) that did not succeed.
BiometricAuthentication callFailure(const QDBusMessage& reply);

// Texts of the failures that fprintd does not word itself.
inline const QString noEnrolledReaderText = QStringLiteral("No fingerprint is enrolled on this reader.");
inline const QString serviceLostText = QStringLiteral("The fingerprint service stopped.");
inline const QString timedOutText = QStringLiteral("Authentication timed out.");
inline const QString cancelledText = QStringLiteral("Authentication was cancelled.");

} // namespace velk::fprintd
