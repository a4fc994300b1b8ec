#include "SensorsTestView.h"

#include "MotionReader.h"
#include "SensorBody.h"
#include "components/NotPresentLine.h"
#include "components/TestCard.h"
#include "platform/Brightness.h"
#include "platform/Platform.h"
#include "results/Catalogue.h"
#include "results/ResultStore.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/Theme.h"

#include <QShowEvent>

namespace velk {

namespace {

Label* monospacedLine() {
    return new Label({}, monospacedFont(TextStyle::footnote), color(SystemColor::label));
}

} // namespace

SensorsTestView::SensorsTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env)
    , m_motion(new MotionReader(*env.platform.motion, this)) {
    setTitle(QStringLiteral("Sensors"));
    m_state.restartBrightness(m_env.platform.brightness->brightness().value_or(0));

    auto* list = new InsetGroupedList;
    buildMotion(list->addSection(QStringLiteral(
        "Move the phone: the app watches the numbers. When it has seen real movement the verdict unlocks.")));
    buildProximityAndLight(list->addSection(QStringLiteral("Proximity and light")));
    buildRotation(list->addSection(QStringLiteral("Rotation")));
    setContent(list);

    refreshLines();
    connect(m_motion, &MotionReader::changed, this, &SensorsTestView::onMotionChanged);
    connect(m_env.platform.motion.get(), &Motion::presenceChanged, this, [this] {
        refreshBodies();
        onPresenceChanged();
    });
}

SensorsTestView::~SensorsTestView() {
    stopWatching();
}

TestCard* SensorsTestView::addCard(ListSection* section, qint64 testId, std::function<QString()> value,
                                   TestMethod method, QWidget* content) {
    auto* card =
        section->addRow(new TestCard(m_env, *catalogueTest(testId), true, std::move(value), method, content));
    m_cards.append(card);
    return card;
}

TestCard* SensorsTestView::card(qint64 testId) const {
    for (TestCard* card : m_cards) {
        if (card->test().id == testId)
            return card;
    }
    return nullptr;
}

void SensorsTestView::buildMotion(ListSection* section) {
    MotionReader* reader = m_motion;
    Motion* platform = m_env.platform.motion.get();
    struct Row {
        qint64 id;
        QString (MotionReader::*text)() const;
        std::function<SensorPresence()> presence;
        std::function<bool()> moved;
        QString hint;
    };
    // A sensor is missing only when the platform says so; before its first reading it is waited for.
    const auto motionPresence = [platform](MotionSource source) {
        return [platform, source] { return platform->presence(source); };
    };
    const Row rows[] = {
        {35, &MotionReader::accelText, motionPresence(MotionSource::accelerometer),
         [reader] { return reader->accelMoved(); }, QStringLiteral("tilt / shake")},
        {36, &MotionReader::gyroText, motionPresence(MotionSource::gyroscope),
         [reader] { return reader->gyroMoved(); }, QStringLiteral("turn the phone around")},
        {37, &MotionReader::magText, motionPresence(MotionSource::magnetometer),
         [reader] { return reader->magMoved(); }, QStringLiteral("turn slowly in a full circle")},
        {38, &MotionReader::pressureText, [platform] { return platform->relativeAltitudePresence(); },
         [reader] { return reader->pressure().has_value(); },
         QStringLiteral("wait a moment for the first reading")},
    };
    for (const Row& row : rows) {
        const auto text = row.text;
        auto* body = new SensorBody(
            m_env.store, row.id,
            [reader, text, presence = row.presence, moved = row.moved] {
                return SensorBody::Reading{(reader->*text)(), presence(), moved()};
            },
            row.hint);
        m_bodies.append(body);
        addCard(
            section, row.id, [reader, text] { return (reader->*text)(); }, TestMethod::operatorConfirmed,
            body);
    }
}

void SensorsTestView::buildProximityAndLight(ListSection* section) {
    m_proximityLine = monospacedLine();
    addCard(
        section, 33, [this] { return m_state.proximityValue(); }, TestMethod::operatorConfirmed,
        m_proximityLine);

    m_brightnessLine = monospacedLine();
    addCard(
        section, 34, [this] { return brightnessPresent() ? m_state.brightnessValue() : QStringLiteral("-"); },
        TestMethod::operatorConfirmed, m_brightnessLine);

    // A card shows its line again after "Retest": a missing sensor then unlocks it again.
    m_proximityLine->installEventFilter(this);
    m_brightnessLine->installEventFilter(this);
    connect(m_env.platform.deviceSensors.get(), &DeviceSensors::proximityPresenceChanged, this,
            &SensorsTestView::onPresenceChanged);
}

void SensorsTestView::buildRotation(ListSection* section) {
    m_orientationsLine = monospacedLine();
    addCard(
        section, 41, [this] { return m_state.orientationsValue(); }, TestMethod::automated,
        m_orientationsLine);
    m_orientationsLine->installEventFilter(this);
    connect(m_env.platform.deviceSensors.get(), &DeviceSensors::orientationPresenceChanged, this,
            &SensorsTestView::onPresenceChanged);
}

void SensorsTestView::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    if (!event->spontaneous())
        startWatching();
}

void SensorsTestView::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        stopWatching();
    Page::hideEvent(event);
}

bool SensorsTestView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && m_watching &&
        (watched == m_proximityLine || watched == m_brightnessLine || watched == m_orientationsLine))
        markMissingSensors();
    return Page::eventFilter(watched, event);
}

void SensorsTestView::startWatching() {
    if (m_watching)
        return;
    m_watching = true;
    DeviceSensors* sensors = m_env.platform.deviceSensors.get();
    Brightness* brightness = m_env.platform.brightness.get();

    m_motion->start();
    m_notices << connect(sensors, &DeviceSensors::proximityStateChanged, this,
                         &SensorsTestView::onProximityChanged);
    sensors->setProximityMonitoringEnabled(true);
    m_notices << connect(sensors, &DeviceSensors::orientationChanged, this,
                         &SensorsTestView::onOrientationChanged);
    sensors->beginOrientationNotifications();
    m_state.restartBrightness(brightness->brightness().value_or(0));
    m_notices << connect(brightness, &Brightness::brightnessChanged, this,
                         &SensorsTestView::onBrightnessChanged);

    markMissingSensors();
    refreshLines();
    refreshBodies();
}

void SensorsTestView::stopWatching() {
    if (!m_watching)
        return;
    m_watching = false;
    for (const QMetaObject::Connection& notice : std::as_const(m_notices))
        disconnect(notice);
    m_notices.clear();
    m_motion->stop();
    m_env.platform.deviceSensors->setProximityMonitoringEnabled(false);
    m_env.platform.deviceSensors->endOrientationNotifications();
}

void SensorsTestView::onPresenceChanged() {
    refreshLines();
    if (m_watching)
        markMissingSensors();
}

void SensorsTestView::refreshBodies() {
    for (SensorBody* body : std::as_const(m_bodies))
        body->refresh();
}

void SensorsTestView::onMotionChanged() {
    refreshBodies();
    QList<qint64> unlocked;
    const auto changedToTrue = [&unlocked](bool& last, bool now, qint64 id) {
        if (now && !last)
            unlocked << id;
        last = now;
    };
    changedToTrue(m_accelMoved, m_motion->accelMoved(), 35);
    changedToTrue(m_gyroMoved, m_motion->gyroMoved(), 36);
    changedToTrue(m_magMoved, m_motion->magMoved(), 37);
    if (m_motion->pressure() != m_pressure) {
        m_pressure = m_motion->pressure();
        if (m_pressure)
            unlocked << 38;
    }
    if (!unlocked.isEmpty())
        m_env.store.markRan(unlocked);
}

void SensorsTestView::onProximityChanged() {
    if (m_state.proximityChanged(m_env.platform.deviceSensors->proximityState()))
        m_env.store.markRan({33});
    refreshLines();
}

void SensorsTestView::onBrightnessChanged(double level) {
    if (m_state.brightnessChanged(m_env.platform.brightness->brightness().value_or(level)))
        m_env.store.markRan({34});
    refreshLines();
}

void SensorsTestView::onOrientationChanged() {
    if (m_state.orientationChanged(m_env.platform.deviceSensors->orientation()))
        m_env.store.markRan({41});
    refreshLines();
}

bool SensorsTestView::proximityPresent() const {
    return m_env.platform.deviceSensors->proximityPresence() != SensorPresence::absent;
}

bool SensorsTestView::brightnessPresent() const {
    return m_env.platform.brightness->isAvailable();
}

bool SensorsTestView::orientationPresent() const {
    return m_env.platform.deviceSensors->orientationPresence() != SensorPresence::absent;
}

void SensorsTestView::markMissingSensors() {
    QList<qint64> missing;
    const Motion& motion = *m_env.platform.motion;
    const std::pair<qint64, MotionSource> motionTests[] = {
        {35, MotionSource::accelerometer}, {36, MotionSource::gyroscope}, {37, MotionSource::magnetometer}};
    for (const auto& [id, source] : motionTests) {
        if (motion.presence(source) == SensorPresence::absent)
            missing << id;
    }
    if (motion.relativeAltitudePresence() == SensorPresence::absent)
        missing << 38;
    if (!proximityPresent())
        missing << 33;
    if (!brightnessPresent())
        missing << 34;
    if (!orientationPresent())
        missing << 41;
    if (!missing.isEmpty())
        m_env.store.markRan(missing);
}

void SensorsTestView::refreshLines() {
    showReadingOrNotPresent(*m_proximityLine, m_state.proximityLine(), !proximityPresent());
    showReadingOrNotPresent(*m_brightnessLine, m_state.brightnessLine(), !brightnessPresent());
    showReadingOrNotPresent(*m_orientationsLine, m_state.orientationsLine(), !orientationPresent());
}

} // namespace velk
