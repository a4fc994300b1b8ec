#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

// The connectivity tests: the radios the automatic run read, calls, SMS and Bluetooth audio.
class ConnectivityTestView : public Page {
    Q_OBJECT

public:
    explicit ConnectivityTestView(const Environment& env, QWidget* parent = nullptr);

private:
    Environment m_env;
};

} // namespace velk
