#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

// The camera tests: a link to each lens, focus, torch and video test and the automatic camera count.
// It keeps nothing of the environment: its rows take what they need when they are made.
class CameraTestView : public Page {
    Q_OBJECT

public:
    explicit CameraTestView(const Environment& env, QWidget* parent = nullptr);
};

} // namespace velk
