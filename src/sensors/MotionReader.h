#pragma once

#include "platform/Motion.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <limits>
#include <optional>

namespace velk {

// The sensors screen's probe: the latest accelerometer, gyroscope, magnetometer and pressure
// readings for display, and whether the operator has really moved the phone. It records nothing.
// The moved flags and the extremes behind them last for the reader's whole life. A value that is
// not finite or lies beyond any phone sensor's range is no reading and never counts as movement.
class MotionReader : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds updateInterval{100};

    explicit MotionReader(Motion& motion, QObject* parent = nullptr);
    // Stops whatever it started: the sensors are not left polling for a reader that is gone.
    ~MotionReader() override;

    // Starts every source the platform does not report absent.
    void start();
    // Stops the three motion sources and the relative-altitude updates.
    void stop();

    std::optional<MotionVector> accel() const { return m_accel; }
    std::optional<MotionVector> gyro() const { return m_gyro; }
    std::optional<MotionVector> mag() const { return m_mag; }
    std::optional<double> pressure() const { return m_pressure; }
    bool accelMoved() const { return m_accelMoved; }
    bool gyroMoved() const { return m_gyroMoved; }
    bool magMoved() const { return m_magMoved; }

    // The display texts, "-" while there is no reading.
    QString accelText() const;
    QString gyroText() const;
    QString magText() const;
    QString pressureText() const;

signals:
    // A reading or a moved flag changed.
    void changed();

private:
    void acceleration(MotionVector value);
    void rotation(MotionVector value);
    void magneticField(MotionVector value);
    void onSample(MotionSource source, MotionVector value);

    QPointer<Motion> m_motion;
    std::optional<MotionVector> m_accel;
    std::optional<MotionVector> m_gyro;
    std::optional<MotionVector> m_mag;
    std::optional<double> m_pressure;
    bool m_accelMoved = false;
    bool m_gyroMoved = false;
    bool m_magMoved = false;
    double m_aMin = std::numeric_limits<double>::max();
    double m_aMax = std::numeric_limits<double>::lowest();
    double m_mMin = std::numeric_limits<double>::max();
    double m_mMax = std::numeric_limits<double>::lowest();
};

} // namespace velk
