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
// What fprintd answers when polkit refuses the caller (an app outside the active session).
inline const QString permissionDenied = QStringLiteral("net.reactivated.Fprint.Error.PermissionDenied");

// The object paths of the readers in a GetDevices reply; none for an error or a reply of another shape.
std::optional<QStringList> devicesFromReply(const QDBusMessage& reply);

// One reader's answer to ListEnrolledFingers: its fingers (empty for the no-enrolled-prints
// error), or none with what kept them from being read (a refusal, no answer in time, fprintd
// gone; `none` for any other error or a reply of another shape).
struct EnrolledAnswer {
    std::optional<QStringList> fingers;
    BiometricProblem problem = BiometricProblem::none;

    friend bool operator==(const EnrolledAnswer&, const EnrolledAnswer&) = default;
};

EnrolledAnswer enrolledFingersFromReply(const QDBusMessage& reply);

// What fprintd told of its readers: whether it runs (or can be started), its readers (none when
// GetDevices gave no usable answer) and one answer per reader, in the readers' order.
struct ReadersAnswer {
    bool service = false;
    std::optional<QStringList> devices;
    QList<EnrolledAnswer> enrolled;
};

// What the biometric context reports.
struct BiometricReading {
    BiometryType type = BiometryType::none;
    bool canEvaluate = false;
    BiometricProblem problem = BiometricProblem::none;

    friend bool operator==(const BiometricReading&, const BiometricReading&) = default;
};

// Fingerprint readers are Touch ID; ready when a reader has an enrolled finger. No fprintd, or
// one without readers, is no biometric hardware. An fprintd that gives no usable list of readers
// did not answer; a reader whose fingers could not be read makes the reading's problem, unless
// another reader is ready. There is no face authentication on this system.
BiometricReading readingFrom(const ReadersAnswer& answer);

// The first reader with an enrolled finger.
std::optional<QString> enrolledReader(const ReadersAnswer& answer);

// What one VerifyStatus signal means: none while the verification goes on (the reader asks for
// another scan), else its outcome. A match succeeds; any other end fails with its own text.
std::optional<BiometricAuthentication> verifyOutcome(const QString& result, bool done);

// A verification that ended so may have lost its reader: fprintd says only "unknown error" when
// a reader is unplugged, and the reader then leaves its list.
bool mayHaveLostTheReader(const QString& result);

// The failure of a call to the reader (Claim, VerifyStart) that did not succeed.
BiometricAuthentication callFailure(const QDBusMessage& reply);

// The failure of an authentication that found no reader to use.
BiometricAuthentication noReaderFailure(const BiometricReading& reading);

// Texts of the failures that fprintd does not word itself.
inline const QString noEnrolledReaderText = QStringLiteral("No fingerprint is enrolled on this reader.");
inline const QString serviceLostText = QStringLiteral("The fingerprint service stopped.");
inline const QString timedOutText = QStringLiteral("Authentication timed out.");
inline const QString cancelledText = QStringLiteral("Authentication was cancelled.");
inline const QString disconnectedText = QStringLiteral("The fingerprint reader was disconnected.");
inline const QString notAnsweringText = QStringLiteral("The fingerprint service did not answer.");
inline const QString accessRefusedText = QStringLiteral("Access to the fingerprint reader was refused.");

} // namespace velk::fprintd
