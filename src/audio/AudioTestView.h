#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

// The audio tests: loudspeaker, earpiece, balance, the microphones, headphones and vibration.
class AudioTestView : public Page {
    Q_OBJECT

public:
    explicit AudioTestView(const Environment& env, QWidget* parent = nullptr);

private:
    Environment m_env;
};

} // namespace velk
