#pragma once

#include "platform/Biometrics.h"

namespace velk {

// Biometric hardware a test sets; by default none. As on the phone, a context reports the kind of
// hardware only once it has been asked whether it can evaluate.
class FakeBiometrics final : public Biometrics {
public:
    std::unique_ptr<BiometricContext> makeContext() override {
        ++contextsMade;
        return std::make_unique<Context>(*this);
    }

    BiometryType type = BiometryType::none;
    // Enrolled and available.
    bool canEvaluate = false;
    int contextsMade = 0;

private:
    class Context final : public BiometricContext {
    public:
        explicit Context(const FakeBiometrics& hardware)
            : m_hardware(hardware) {}

        QCoro::Task<bool> canEvaluateBiometrics() override {
            m_asked = true;
            co_return m_hardware.canEvaluate;
        }
        BiometryType biometryType() const override { return m_asked ? m_hardware.type : BiometryType::none; }

    private:
        const FakeBiometrics& m_hardware;
        bool m_asked = false;
    };
};

} // namespace velk
