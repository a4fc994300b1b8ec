/*
 * Lists the five sweep colours and steps through them. nextColour moves the index on, or on the
 * last colour sets the finished flag instead, returning true only that once. The caption is built
 * from the current colour's name, its position and the count.
 */
#include "ColorSweep.h"

#include "ui/Theme.h"

namespace velk {

const QList<SweepColour>& sweepColours() {
    static const QList<SweepColour> colours{
        {QStringLiteral("Red"), color(SystemColor::red)},
        {QStringLiteral("Green"), color(SystemColor::green)},
        {QStringLiteral("Blue"), color(SystemColor::blue)},
        {QStringLiteral("White"), Qt::white},
        {QStringLiteral("Black"), Qt::black},
    };
    return colours;
}

QString ColorSweep::caption() const {
    const int count = int(sweepColours().size());
    // The last colour's caption invites finishing, for example "Black 5/5: look at the whole
    // screen, then tap to finish".
    const bool last = m_i == count - 1;
    return colour().name + QLatin1Char(' ') + QString::number(m_i + 1) + QLatin1Char('/') +
           QString::number(count) + QStringLiteral(": look at the whole screen, then tap") +
           (last ? QStringLiteral(" to finish") : QStringLiteral(" for the next colour"));
}

bool ColorSweep::nextColour() {
    if (m_finished)
        return false;
    // The index stays on the last colour after finishing, so colour() and the caption still have a
    // valid entry.
    if (m_i == int(sweepColours().size()) - 1) {
        m_finished = true;
        return true;
    }
    ++m_i;
    return false;
}

} // namespace velk
