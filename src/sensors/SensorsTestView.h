#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

#include <QSet>
#include <QString>
#include <optional>

namespace velk {

// The sensors tests: the motion sensors, proximity, ambient light and auto-rotation. Made, it
// holds the brightness of that moment and has seen nothing yet; it watches nothing until shown.
class SensorsTestView : public Page {
    Q_OBJECT

public:
    explicit SensorsTestView(const Environment& env, QWidget* parent = nullptr);

    // The backlight's brightness when the screen was last shown (when made, before that), and the
    // latest one; none on a device whose brightness cannot be read.
    std::optional<double> startBrightness() const { return m_startBrightness; }
    std::optional<double> brightness() const { return m_brightness; }

private:
    Environment m_env;
    bool m_proximityNear = false;
    bool m_proximitySeenNear = false;
    bool m_proximitySeenFar = false;
    std::optional<double> m_startBrightness;
    std::optional<double> m_brightness;
    // Names of the device orientations seen.
    QSet<QString> m_orientations;
};

} // namespace velk
