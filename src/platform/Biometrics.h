#pragma once

#include <QCoro/QCoroTask>
#include <memory>

namespace velk {

// The kind of biometric hardware of the device.
enum class BiometryType { none, touchID, faceID };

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
};

// Makes biometric contexts.
class Biometrics {
public:
    virtual ~Biometrics() = default;

    virtual std::unique_ptr<BiometricContext> makeContext() = 0;
};

} // namespace velk
