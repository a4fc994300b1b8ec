/*
 * Tracks the current brightness level and the lowest and highest levels applied so far. It turns
 * them into the page title and into the labels and symbols for the dark and bright goals.
 */
#include "BrightnessSweep.h"

#include <cmath>

namespace velk {

void BrightnessSweep::applyLevel(double level) {
    m_level = level;
    // Each level can only lower m_lo or raise m_hi: levels 0.5, then 0.2, then 0.7 leave m_lo no
    // higher than 0.2 and m_hi no lower than 0.7.
    if (level < m_lo)
        m_lo = level;
    if (m_hi <= level)
        m_hi = level;
}

QString BrightnessSweep::title() const {
    // The whole per cent, the fraction dropped; the tiny offset keeps 0.29 from showing 28.
    const int percent = int(std::floor(m_level * 100 + 1e-9));
    return QStringLiteral("Brightness ") + QString::number(percent) + QLatin1Char('%');
}

QString BrightnessSweep::darkText() const {
    return darkReached() ? QStringLiteral("dark reached") : QStringLiteral("go darker");
}

QString BrightnessSweep::darkSymbol() const {
    return darkReached() ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("moon");
}

QString BrightnessSweep::brightText() const {
    return brightReached() ? QStringLiteral("bright reached") : QStringLiteral("go brighter");
}

QString BrightnessSweep::brightSymbol() const {
    return brightReached() ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("sun.max");
}

} // namespace velk
