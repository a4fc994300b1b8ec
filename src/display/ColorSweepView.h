#pragma once

#include "ColorSweep.h"
#include "PanelWake.h"
#include "results/Environment.h"

#include <QWidget>

namespace velk {

// The full-screen colour sweep: five plain colours, a tap moves on. After the last colour it
// marks tests 1, 2, 3 and 8 as exercised and closes through `dismissTest`. Full brightness and
// no idle timer while shown.
class ColorSweepView : public QWidget {
    Q_OBJECT

public:
    explicit ColorSweepView(const Environment& env, QWidget* parent = nullptr);

    const ColorSweep& sweep() const { return m_sweep; }

    // What a tap on the colour does.
    void nextColour();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Environment m_env;
    ColorSweep m_sweep;
    PanelWake m_wake;
};

} // namespace velk
