#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace velk {

// One colour of the sweep: its name in the caption and what fills the display.
struct SweepColour {
    QString name;
    QColor colour;
};

// Red, green, blue, white and black, in the order the sweep shows them.
const QList<SweepColour>& sweepColours();

// The colour sweep: which colour is on the display and what a tap does. A tap on the last colour
// finishes the sweep, once; after that taps change nothing.
class ColorSweep {
public:
    int index() const { return m_i; }
    const SweepColour& colour() const { return sweepColours().at(m_i); }
    bool isFinished() const { return m_finished; }
    // "Red 1/5: look at the whole screen, then tap for the next colour"
    QString caption() const;

    // Moves to the next colour; true when this tap finished the sweep.
    bool nextColour();

private:
    int m_i = 0;
    bool m_finished = false;
};

} // namespace velk
