#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace velk {

// The kind of biometric hardware of the device.
enum class BiometryType { none, touchID, faceID };

// What kept the biometric hardware from being read, when it was not its absence: the system's
// biometric service did not answer in time, or it refused this app access. Neither says the
// hardware is missing.
enum class BiometricProblem { none, serviceNotAnswering, accessRefused };

// The outcome of one biometric authentication: success, or a failure with the system's own text
// of its error when it gives one.
struct BiometricAuthentication {
    bool success = false;
    std::optional<QString> error;

    friend bool operator==(const BiometricAuthentication&, const BiometricAuthentication&) = default;
};

// One round of questions to the biometric hardware. As on the phone, the kind of hardware is known
// only once the context has been asked whether it can evaluate.
class BiometricContext {
public:
    virtual ~BiometricContext() = default;

    // Whether the user can authenticate with biometrics now: hardware present, available and
    // enrolled. Any error, or no answer in time, only makes the answer no.
    virtual QCoro::Task<bool> canEvaluateBiometrics() = 0;
    // `none` until `canEvaluateBiometrics` has been asked.
    virtual BiometryType biometryType() const = 0;
    // Why the last `canEvaluateBiometrics` could not read the hardware; `none` when it could
    // (present or not) or has not been asked.
    virtual BiometricProblem problem() const { return BiometricProblem::none; }
    // One real authentication of the device owner with biometrics; the system shows its own prompt
    // with `reason`. It always ends: a refusal, a cancel, a lost service or no answer in time is a
    // failure.
    virtual QCoro::Task<BiometricAuthentication> evaluateBiometrics(QString reason) = 0;
};

// Makes biometric contexts.
class Biometrics {
public:
    virtual ~Biometrics() = default;

    virtual std::unique_ptr<BiometricContext> makeContext() = 0;
};

} // namespace velk
