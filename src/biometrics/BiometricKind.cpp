/*
 * Names the two biometric kinds with their test numbers and picks the detected one from the
 * platform's answer. It also turns a reported problem or an authentication outcome into the text
 * and verdict shown to the operator.
 */
#include "BiometricKind.h"

namespace velk {

BiometricKind fingerprintKind() {
    return {39, QStringLiteral("Fingerprint sensor")};
}

BiometricKind faceKind() {
    return {40, QStringLiteral("Face authentication hardware")};
}

// No kind is detected unless evaluation is possible, whatever type is reported.
std::optional<BiometricKind> detectedKind(bool canEvaluate, BiometryType type) {
    if (!canEvaluate)
        return std::nullopt;
    switch (type) {
    case BiometryType::touchID:
        return fingerprintKind();
    case BiometryType::faceID:
        return faceKind();
    case BiometryType::none:
        break;
    }
    return std::nullopt;
}

// Anything that is not the fingerprint kind, face included, gives fingerprint as the absent one.
BiometricKind absentKind(const BiometricKind& detected) {
    return detected == fingerprintKind() ? faceKind() : fingerprintKind();
}

std::optional<QString> problemText(BiometricProblem problem) {
    switch (problem) {
    case BiometricProblem::serviceNotAnswering:
        return QStringLiteral("The fingerprint service did not answer.");
    case BiometricProblem::accessRefused:
        return QStringLiteral("Access to the fingerprint reader was refused.");
    case BiometricProblem::none:
        break;
    }
    return std::nullopt;
}

QString authenticationReason(const BiometricKind& kind) {
    return QStringLiteral("QC test: confirm ") + kind.name + QStringLiteral(" works");
}

AuthenticationRecord authenticationRecord(const BiometricAuthentication& outcome) {
    // Success wins over any error text. An error gives "FAIL - " followed by that text, which is
    // repeated as the observation with an empty value.
    if (outcome.success)
        return {QStringLiteral("PASS - authentication succeeded"), TestStatus::pass,
                QStringLiteral("real auth succeeded"), QString()};
    if (outcome.error)
        return {QStringLiteral("FAIL - ") + *outcome.error, TestStatus::fail, QString(), *outcome.error};
    return {QStringLiteral("FAIL - authentication did not succeed"), TestStatus::fail, QString(), QString()};
}

} // namespace velk
