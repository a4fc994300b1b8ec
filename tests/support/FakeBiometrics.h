#pragma once

#include "platform/Biometrics.h"

#include <QCoro/QCoroFuture>
#include <QFutureInterface>
#include <QStringList>

namespace velk {

// Biometric hardware a test sets; by default none. As on the phone, a context reports the kind of
// hardware only once it has been asked whether it can evaluate. An authentication answers
// `authentication` at once, or, with `holdAuthentications`, once the test calls
// `releaseAuthentications`.
class FakeBiometrics final : public Biometrics {
public:
    FakeBiometrics() { m_gate.reportStarted(); }

    std::unique_ptr<BiometricContext> makeContext() override {
        ++contextsMade;
        return std::make_unique<Context>(*this);
    }

    // Answers every authentication waiting now.
    void releaseAuthentications() {
        m_gate.reportFinished();
        m_gate = QFutureInterface<void>();
        m_gate.reportStarted();
    }

    BiometryType type = BiometryType::none;
    // Enrolled and available.
    bool canEvaluate = false;
    // What kept the hardware from being read, reported once asked.
    BiometricProblem problem = BiometricProblem::none;
    BiometricAuthentication authentication;
    bool holdAuthentications = false;
    int contextsMade = 0;
    int evaluationsAsked = 0;
    // The reason of every authentication, in order.
    QStringList reasons;

private:
    class Context final : public BiometricContext {
    public:
        explicit Context(FakeBiometrics& hardware)
            : m_hardware(hardware) {}

        QCoro::Task<bool> canEvaluateBiometrics() override {
            m_asked = true;
            ++m_hardware.evaluationsAsked;
            co_return m_hardware.canEvaluate;
        }
        BiometryType biometryType() const override { return m_asked ? m_hardware.type : BiometryType::none; }
        BiometricProblem problem() const override {
            return m_asked ? m_hardware.problem : BiometricProblem::none;
        }

        QCoro::Task<BiometricAuthentication> evaluateBiometrics(QString reason) override {
            FakeBiometrics& hardware = m_hardware;
            hardware.reasons.append(reason);
            if (hardware.holdAuthentications)
                co_await hardware.m_gate.future();
            co_return hardware.authentication;
        }

    private:
        FakeBiometrics& m_hardware;
        bool m_asked = false;
    };

    QFutureInterface<void> m_gate;
};

} // namespace velk
