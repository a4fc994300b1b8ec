#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

// The cosmetic and security checks: the visual inspections, the security results of the automatic
// run and the stolen-phone check.
class CosmeticSecurityView : public Page {
    Q_OBJECT

public:
    explicit CosmeticSecurityView(const Environment& env, QWidget* parent = nullptr);

private:
    Environment m_env;
};

} // namespace velk
