/*
 * Holds the burn-in phase table and the counter that walks it. tick counts down the current
 * phase's seconds and calls advance at zero. advance moves to the next phase and loads its
 * seconds, or on the last phase sets the finished flag instead. Both return true only on the one
 * call that finished the sequence.
 */
#include "BurnIn.h"

namespace velk {

const QList<BurnInPhase>& burnInPhases() {
    static const QList<BurnInPhase> phases{
        {QStringLiteral("High-contrast pattern (the phone is imprinting it)"), 10},
        {QStringLiteral("Flat grey: look for a faint ghost of the pattern"), 12},
        {QStringLiteral("Full white"), 6},
        {QStringLiteral("Full black"), 6},
        {QStringLiteral("Red"), 4},
        {QStringLiteral("Green"), 4},
        {QStringLiteral("Blue"), 4},
    };
    return phases;
}

// The index maps to the fill by position in the table; 6 and every index not listed, negatives
// included, fall to blue.
BurnInFill burnInFill(int phase) {
    switch (phase) {
    case 0:
        return BurnInFill::pattern;
    case 1:
        return BurnInFill::grey;
    case 2:
        return BurnInFill::white;
    case 3:
        return BurnInFill::black;
    case 4:
        return BurnInFill::red;
    case 5:
        return BurnInFill::green;
    default:
        return BurnInFill::blue;
    }
}

QString BurnIn::caption() const {
    return QString::number(m_phase + 1) + QLatin1Char('/') + QString::number(burnInPhases().size()) +
           QStringLiteral(": ") + burnInPhases().at(m_phase).label + QStringLiteral("  (") +
           QString::number(m_left) + QStringLiteral("s)  tap to skip");
}

bool BurnIn::tick() {
    if (m_finished)
        return false;
    --m_left;
    // advance runs only once the count reaches zero. For example, phase 0 starts at 10, so the
    // tenth tick moves to grey with 12 seconds.
    return m_left <= 0 && advance();
}

bool BurnIn::advance() {
    if (m_finished)
        return false;
    // On the last phase the phase and its seconds are left unchanged, so the caption and fill
    // still have a valid phase.
    if (m_phase + 1 == int(burnInPhases().size())) {
        m_finished = true;
        return true;
    }
    ++m_phase;
    m_left = burnInPhases().at(m_phase).seconds;
    return false;
}

} // namespace velk
