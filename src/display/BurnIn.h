#pragma once

#include <QList>
#include <QString>

namespace velk {

// One phase of the burn-in sequence: its caption label and how long it lasts.
struct BurnInPhase {
    QString label;
    int seconds;
};

// The seven phases, 46 seconds in all: the imprint pattern, the grey that shows a ghost of it,
// then plain colours.
const QList<BurnInPhase>& burnInPhases();

// What fills the display during a phase; chosen by the phase's index.
enum class BurnInFill { pattern, grey, white, black, red, green, blue };
BurnInFill burnInFill(int phase);

// The burn-in sequence: the current phase and the whole seconds left in it. A tick counts one
// second down and moves on at zero; a tap moves on at once. Moving on from the last phase
// finishes the sequence, once; after that ticks and taps change nothing.
class BurnIn {
public:
    int phase() const { return m_phase; }
    int left() const { return m_left; }
    bool isFinished() const { return m_finished; }
    BurnInFill fill() const { return burnInFill(m_phase); }
    // "1/7: High-contrast pattern (the phone is imprinting it)  (10s)  tap to skip"
    QString caption() const;

    // Both say whether this call finished the sequence.
    bool tick();
    bool advance();

private:
    int m_phase = 0;
    int m_left = 10;
    bool m_finished = false;
};

} // namespace velk
