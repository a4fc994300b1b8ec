#pragma once

#include "SensorsState.h"
#include "platform/SensorPresence.h"
#include "results/Environment.h"
#include "results/TestStatus.h"
#include "ui/Page.h"

#include <QList>
#include <QMetaObject>
#include <QSet>

namespace velk {

class AbsentPartLine;
class Label;
class ListSection;
class MotionReader;
class SensorBody;
class TestCard;

// The sensors tests: the motion sensors, proximity, ambient light and auto-rotation. While shown
// it watches the sensors and marks a test exercised once the operator has done what it asks; the
// cards record the verdicts. A sensor the platform reports absent gets its card's absent line. It
// watches nothing until shown.
class SensorsTestView : public Page {
    Q_OBJECT

public:
    // The sensor a test of this screen rests on.
    enum class Sensor {
        accelerometer,
        gyroscope,
        magnetometer,
        barometer,
        proximity,
        ambientLight,
        orientation
    };

    explicit SensorsTestView(const Environment& env, QWidget* parent = nullptr);
    ~SensorsTestView() override;

    MotionReader& motion() const { return *m_motion; }
    const SensorsState& state() const { return m_state; }
    // The card of a test on this screen, its content and its absent line; null for any other id.
    TestCard* card(qint64 testId) const;
    SensorBody* body(qint64 testId) const;
    AbsentPartLine* absentLine(qint64 testId) const;
    // The reading lines of proximity, ambient light and rotation.
    Label* proximityLabel() const;
    Label* brightnessLabel() const;
    Label* orientationsLabel() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addCard(ListSection* section, qint64 testId, Sensor sensor, const QString& hint, TestMethod method);

    SensorPresence presence(Sensor sensor) const;
    QString readingText(Sensor sensor) const;
    QString valueText(Sensor sensor) const;
    // Real movement seen (for the barometer: a first reading); false for the other sensors.
    bool moved(Sensor sensor) const;

    void startWatching();
    void stopWatching();
    void refreshBodies();
    void onMotionChanged();
    void onProximityChanged();
    void onBrightnessChanged(double level);
    void onOrientationChanged();

    Environment m_env;
    MotionReader* m_motion;
    SensorsState m_state;
    bool m_watching = false;
    // The motion tests whose movement was seen when the reader last changed.
    QSet<qint64> m_moved;
    QList<TestCard*> m_cards;
    QList<QMetaObject::Connection> m_notices;
};

} // namespace velk
