#pragma once

#include "BrightnessSweep.h"
#include "platform/Brightness.h"
#include "results/Environment.h"

#include <QWidget>
#include <optional>

namespace velk {

class Button;
class Label;
class Slider;
class SymbolLabel;

// The full-screen brightness sweep: a slider that sets the backlight directly, the darkest and
// brightest levels reached, and "Finish", which marks tests 76 and 1 as exercised when both ends
// were reached and closes through `dismissTest`. The level found when the screen was made is put
// back on "Finish" and once more when the screen goes, however it goes. The display screen opens
// it only where the brightness can be set.
class BrightnessSweepView : public QWidget {
    Q_OBJECT

public:
    explicit BrightnessSweepView(const Environment& env, QWidget* parent = nullptr);
    ~BrightnessSweepView() override;

    const BrightnessSweep& sweep() const { return m_sweep; }
    // The backlight level found when the screen was made; none without a backlight.
    const std::optional<Brightness::Snapshot>& original() const { return m_original; }

    Slider* slider() const { return m_slider; }
    Label* titleLabel() const { return m_title; }
    SymbolLabel* darkLabel() const { return m_dark; }
    SymbolLabel* brightLabel() const { return m_bright; }
    Button* finishButton() const { return m_finish; }

    // What a slider move does.
    void applyLevel(double level);
    // What "Finish" does.
    void finishSweep();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void restoreOriginal();
    void restoreOnLeaving();

    Environment m_env;
    BrightnessSweep m_sweep;
    std::optional<Brightness::Snapshot> m_original;
    bool m_finished = false;
    bool m_shown = false;

    Label* m_title;
    Slider* m_slider;
    SymbolLabel* m_dark;
    SymbolLabel* m_bright;
    Button* m_finish;
};

} // namespace velk
