#pragma once

#include <QString>

namespace velk {

// The brightness sweep: the slider's level and the lowest and highest levels seen. The dark end
// counts as reached at 0.1 or below, the bright end at 0.9 or above.
class BrightnessSweep {
public:
    static constexpr double darkThreshold = 0.1;
    static constexpr double brightThreshold = 0.9;

    double level() const { return m_level; }
    double lo() const { return m_lo; }
    double hi() const { return m_hi; }
    bool darkReached() const { return m_lo <= darkThreshold; }
    bool brightReached() const { return m_hi >= brightThreshold; }
    bool bothReached() const { return darkReached() && brightReached(); }

    // The slider moved to `level`.
    void applyLevel(double level);

    // "Brightness 50%"
    QString title() const;
    QString darkText() const;
    QString darkSymbol() const;
    QString brightText() const;
    QString brightSymbol() const;

private:
    double m_level = 0.5;
    double m_lo = 1.0;
    double m_hi = 0.0;
};

} // namespace velk
