#pragma once

#include "platform/Biometrics.h"
#include "results/TestStatus.h"

#include <QString>
#include <optional>

namespace velk {

// A kind of biometric hardware and the test that covers it.
struct BiometricKind {
    qint64 testId;
    QString name;

    friend bool operator==(const BiometricKind&, const BiometricKind&) = default;
};

BiometricKind fingerprintKind();
BiometricKind faceKind();

// The kind the phone offers: only when it can evaluate biometrics and reports a fingerprint
// sensor or face authentication.
std::optional<BiometricKind> detectedKind(bool canEvaluate, BiometryType type);
// The other kind, which the phone then does not offer.
BiometricKind absentKind(const BiometricKind& detected);

// What the screen says when the hardware could not be read; none when it could. Such a reading
// marks no kind as absent.
std::optional<QString> problemText(BiometricProblem problem);

// The reason the system's prompt shows.
QString authenticationReason(const BiometricKind& kind);

// What one real authentication shows and records.
struct AuthenticationRecord {
    QString resultText;
    TestStatus status;
    QString value;
    QString observation;

    friend bool operator==(const AuthenticationRecord&, const AuthenticationRecord&) = default;
};

AuthenticationRecord authenticationRecord(const BiometricAuthentication& outcome);

} // namespace velk
