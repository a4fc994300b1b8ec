#pragma once

#include <QObject>
#include <optional>

namespace velk {

// The main screen's backlight, from 0 (darkest) to 1 (brightest). A machine without a backlight
// of its own (a desktop with an outside monitor, a virtual display) says so: it reads nothing and
// writes nothing.
class Brightness : public QObject {
    Q_OBJECT

public:
    // The level as the backlight holds it, to be put back exactly as it was found.
    struct Snapshot {
        double brightness = 0; // 0 to 1
        qint64 raw = 0;        // in the backlight's own steps
    };

    virtual bool isAvailable() const = 0;
    // The current level; none without a backlight that can be read.
    virtual std::optional<double> brightness() const = 0;
    // Sets the level (clamped to 0..1); nothing happens without a backlight.
    virtual void setBrightness(double level) = 0;
    // The current level with its raw value; none without a backlight.
    virtual std::optional<Snapshot> snapshot() const = 0;
    // Writes back the raw value of `snapshot`.
    virtual void restore(const Snapshot& snapshot) = 0;

signals:
    // The level changed: at once after our own writes, and for changes made elsewhere as the
    // platform notices them while anyone is connected.
    void brightnessChanged(double level);
};

} // namespace velk
