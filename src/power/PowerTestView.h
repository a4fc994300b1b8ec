#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

// The battery, charging, buttons and charging-port tests.
class PowerTestView : public Page {
    Q_OBJECT

public:
    explicit PowerTestView(const Environment& env, QWidget* parent = nullptr);

private:
    Environment m_env;
};

} // namespace velk
