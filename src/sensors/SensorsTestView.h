#pragma once

#include "SensorsState.h"
#include "results/Environment.h"
#include "results/TestStatus.h"
#include "ui/Page.h"

#include <QList>
#include <QMetaObject>
#include <optional>

namespace velk {

class Label;
class ListSection;
class MotionReader;
class SensorBody;
class TestCard;

// The sensors tests: the motion sensors, proximity, ambient light and auto-rotation. While shown
// it watches the sensors and marks a test exercised once the operator has done what it asks; the
// cards record the verdicts. It watches nothing until shown.
class SensorsTestView : public Page {
    Q_OBJECT

public:
    explicit SensorsTestView(const Environment& env, QWidget* parent = nullptr);
    ~SensorsTestView() override;

    MotionReader& motion() const { return *m_motion; }
    const SensorsState& state() const { return m_state; }
    // The card of a test on this screen; null for any other id.
    TestCard* card(qint64 testId) const;
    Label* proximityLabel() const { return m_proximityLine; }
    Label* brightnessLabel() const { return m_brightnessLine; }
    Label* orientationsLabel() const { return m_orientationsLine; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMotion(ListSection* section);
    void buildProximityAndLight(ListSection* section);
    void buildRotation(ListSection* section);
    TestCard* addCard(ListSection* section, qint64 testId, std::function<QString()> value, TestMethod method,
                      QWidget* content);

    void startWatching();
    void stopWatching();
    void refreshBodies();
    void onMotionChanged();
    // A sensor was found or reported absent.
    void onPresenceChanged();
    void onProximityChanged();
    void onBrightnessChanged(double level);
    void onOrientationChanged();
    bool proximityPresent() const;
    bool brightnessPresent() const;
    bool orientationPresent() const;
    // Marks the tests exercised whose sensor the platform reports absent.
    void markMissingSensors();
    void refreshLines();

    Environment m_env;
    MotionReader* m_motion;
    SensorsState m_state;
    bool m_watching = false;
    // The reader's flags and pressure as last seen, to notice their changes.
    bool m_accelMoved = false;
    bool m_gyroMoved = false;
    bool m_magMoved = false;
    std::optional<double> m_pressure;
    QList<TestCard*> m_cards;
    QList<SensorBody*> m_bodies;
    Label* m_proximityLine = nullptr;
    Label* m_brightnessLine = nullptr;
    Label* m_orientationsLine = nullptr;
    QList<QMetaObject::Connection> m_notices;
};

} // namespace velk
