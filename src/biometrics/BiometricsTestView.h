#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

#include <QString>

namespace velk {

// The fingerprint and face authentication tests: which biometric hardware the phone offers, and
// one real authentication whose outcome it records.
class BiometricsTestView : public Page {
    Q_OBJECT

public:
    explicit BiometricsTestView(const Environment& env, QWidget* parent = nullptr);

    // The line about the last authentication made on this screen; empty until one is made.
    const QString& resultText() const { return m_resultText; }

private:
    Environment m_env;
    QString m_resultText;
};

} // namespace velk
