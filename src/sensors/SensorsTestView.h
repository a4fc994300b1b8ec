#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

// The sensors tests: the motion sensors, proximity, ambient light and auto-rotation. It watches
// nothing until shown.
class SensorsTestView : public Page {
    Q_OBJECT

public:
    explicit SensorsTestView(const Environment& env, QWidget* parent = nullptr);

private:
    Environment m_env;
};

} // namespace velk
