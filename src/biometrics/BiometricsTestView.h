#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

// The fingerprint and face authentication tests: which biometric hardware the phone offers, and
// one real authentication whose outcome it records.
class BiometricsTestView : public Page {
    Q_OBJECT

public:
    explicit BiometricsTestView(const Environment& env, QWidget* parent = nullptr);

private:
    Environment m_env;
};

} // namespace velk
