/*
 * Builds the sensors page and drives it. Each table entry gets a card whose SensorBody pulls its
 * state through readingText, presence and moved. Motion samples arrive through the MotionReader.
 * Proximity, orientation and brightness come from the platform and pass through SensorsState.
 * Watching starts when the program shows the page and stops when the program hides it or the page
 * is destroyed. Each handler marks a test as run in the store when its evidence appears, then
 * refreshes every body.
 */
#include "SensorsTestView.h"

#include "MotionReader.h"
#include "SensorBody.h"
#include "components/TestCard.h"
#include "platform/Brightness.h"
#include "platform/Platform.h"
#include "results/Catalogue.h"
#include "results/ResultStore.h"
#include "results/TestIds.h"
#include "ui/InsetGroupedList.h"
#include "ui/ListSection.h"

#include <QShowEvent>

namespace velk {

namespace {

using Sensor = SensorsTestView::Sensor;

// Used as an index into the sections array in the constructor, so the order of the enumerators
// must match the order in which the sections are added.
enum class Section { motion, proximityAndLight, rotation };

// Every test of the screen and the sensor it rests on, in the screen's order. The hint is the
// motion cards' "Now:" line.
struct SensorTest {
    qint64 id;
    Sensor sensor;
    Section section;
    const char* hint;
    TestMethod method;
};

// The order here is the order of the cards on screen. addCard dereferences catalogueTest's result
// for each id, so every id must be in the catalogue.
constexpr SensorTest sensorTests[] = {
    {TestId::accelerometer, Sensor::accelerometer, Section::motion, "tilt / shake",
     TestMethod::operatorConfirmed},
    {TestId::gyroscope, Sensor::gyroscope, Section::motion, "turn the phone around",
     TestMethod::operatorConfirmed},
    {TestId::magnetometer, Sensor::magnetometer, Section::motion, "turn slowly in a full circle",
     TestMethod::operatorConfirmed},
    {TestId::barometer, Sensor::barometer, Section::motion, "wait a moment for the first reading",
     TestMethod::operatorConfirmed},
    {TestId::proximity, Sensor::proximity, Section::proximityAndLight, "", TestMethod::operatorConfirmed},
    {TestId::ambientLight, Sensor::ambientLight, Section::proximityAndLight, "",
     TestMethod::operatorConfirmed},
    {TestId::rotation, Sensor::orientation, Section::rotation, "", TestMethod::automated},
};

} // namespace

SensorsTestView::SensorsTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env)
    , m_motion(new MotionReader(*env.platform.motion, this)) {
    setTitle(QStringLiteral("Sensors"));
    // With no brightness reading available, the starting level is 0.
    m_state.restartBrightness(m_env.platform.brightness->brightness().value_or(0));

    auto* list = new InsetGroupedList;
    ListSection* const sections[] = {
        list->addSection(QStringLiteral("Move the phone: the app watches the numbers. When it has seen real "
                                        "movement the verdict unlocks.")),
        list->addSection(QStringLiteral("Proximity and light")),
        list->addSection(QStringLiteral("Rotation")),
    };
    for (const SensorTest& test : sensorTests)
        addCard(sections[int(test.section)], test.id, test.sensor, QString::fromUtf8(test.hint), test.method);
    setContent(list);

    connect(m_motion, &MotionReader::changed, this, &SensorsTestView::onMotionChanged);
    // A sensor found, or reported absent, shows at once.
    DeviceSensors* sensors = m_env.platform.deviceSensors.get();
    // These presence connections stay for the page's whole life, apart from the watching
    // connections kept in m_notices.
    connect(m_env.platform.motion.get(), &Motion::presenceChanged, this, &SensorsTestView::refreshBodies);
    connect(sensors, &DeviceSensors::proximityPresenceChanged, this, &SensorsTestView::refreshBodies);
    connect(sensors, &DeviceSensors::orientationPresenceChanged, this, &SensorsTestView::refreshBodies);
}

SensorsTestView::~SensorsTestView() {
    stopWatching();
}

void SensorsTestView::addCard(ListSection* section, qint64 testId, Sensor sensor, const QString& hint,
                              TestMethod method) {
    auto* body = new SensorBody(
        m_env.store, testId,
        [this, sensor] {
            // The body captures this and the sensor, and reads the page's current state each time
            // it refreshes.
            return SensorBody::Reading{readingText(sensor), presence(sensor), moved(sensor)};
        },
        hint);
    m_cards.append(section->addRow(new TestCard(
        m_env, *catalogueTest(testId), true, [this, sensor] { return valueText(sensor); }, method, body)));
}

TestCard* SensorsTestView::card(qint64 testId) const {
    for (TestCard* card : m_cards) {
        if (card->test().id == testId)
            return card;
    }
    return nullptr;
}

SensorBody* SensorsTestView::body(qint64 testId) const {
    TestCard* testCard = card(testId);
    // The static_cast relies on every card's content being the SensorBody that addCard passed in.
    return testCard ? static_cast<SensorBody*>(testCard->content()) : nullptr;
}

AbsentPartLine* SensorsTestView::absentLine(qint64 testId) const {
    SensorBody* sensorBody = body(testId);
    return sensorBody ? sensorBody->absentLine() : nullptr;
}

Label* SensorsTestView::proximityLabel() const {
    return body(TestId::proximity)->textLabel();
}

Label* SensorsTestView::brightnessLabel() const {
    return body(TestId::ambientLight)->textLabel();
}

Label* SensorsTestView::orientationsLabel() const {
    return body(TestId::rotation)->textLabel();
}

// A sensor is missing only when the platform says so; before its first answer it is waited for.
SensorPresence SensorsTestView::presence(Sensor sensor) const {
    const Motion& motion = *m_env.platform.motion;
    const DeviceSensors& sensors = *m_env.platform.deviceSensors;
    switch (sensor) {
    case Sensor::accelerometer:
        return motion.presence(MotionSource::accelerometer);
    case Sensor::gyroscope:
        return motion.presence(MotionSource::gyroscope);
    case Sensor::magnetometer:
        return motion.presence(MotionSource::magnetometer);
    case Sensor::barometer:
        // The barometer counts as present when relative-altitude updates are present; these are
        // also what MotionReader starts for pressure.
        return motion.relativeAltitudePresence();
    case Sensor::proximity:
        return sensors.proximityPresence();
    case Sensor::ambientLight:
        // The light is seen through the screen brightness it moves.
        return m_env.platform.brightness->isAvailable() ? SensorPresence::present : SensorPresence::absent;
    case Sensor::orientation:
        return sensors.orientationPresence();
    }
    return SensorPresence::unknown;
}

QString SensorsTestView::readingText(Sensor sensor) const {
    switch (sensor) {
    case Sensor::proximity:
        return m_state.proximityLine();
    case Sensor::ambientLight:
        return m_state.brightnessLine();
    case Sensor::orientation:
        return m_state.orientationsLine();
    default:
        // For the motion sensors, the body shows the same text the card takes as its value.
        return valueText(sensor);
    }
}

QString SensorsTestView::valueText(Sensor sensor) const {
    switch (sensor) {
    case Sensor::accelerometer:
        return m_motion->accelText();
    case Sensor::gyroscope:
        return m_motion->gyroText();
    case Sensor::magnetometer:
        return m_motion->magText();
    case Sensor::barometer:
        return m_motion->pressureText();
    case Sensor::proximity:
        return m_state.proximityValue();
    case Sensor::ambientLight:
        return m_state.brightnessValue();
    case Sensor::orientation:
        return m_state.orientationsValue();
    }
    return {};
}

bool SensorsTestView::moved(Sensor sensor) const {
    switch (sensor) {
    case Sensor::accelerometer:
        return m_motion->accelMoved();
    case Sensor::gyroscope:
        return m_motion->gyroMoved();
    case Sensor::magnetometer:
        return m_motion->magMoved();
    case Sensor::barometer:
        // The barometer counts as moved as soon as an in-range pressure is held. A failed or
        // out-of-range sample clears it again.
        return m_motion->pressure().has_value();
    default:
        // These always read false, so their bodies never report movement and showing their cards
        // never marks them as run. Their own handlers below mark them instead.
        return false;
    }
}

void SensorsTestView::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    if (!event->spontaneous())
        startWatching();
}

void SensorsTestView::hideEvent(QHideEvent* event) {
    // Hides sent by the window system leave the sensors running.
    if (!event->spontaneous())
        stopWatching();
    Page::hideEvent(event);
}

void SensorsTestView::startWatching() {
    // The guard keeps a second start from adding duplicate connections, which would make each
    // handler run twice.
    if (m_watching)
        return;
    m_watching = true;
    DeviceSensors* sensors = m_env.platform.deviceSensors.get();
    Brightness* brightness = m_env.platform.brightness.get();

    m_motion->start();
    // Each connection is stored so that stopWatching can drop exactly these, while the
    // constructor's presence connections stay in place.
    m_notices << connect(sensors, &DeviceSensors::proximityStateChanged, this,
                         &SensorsTestView::onProximityChanged);
    sensors->setProximityMonitoringEnabled(true);
    m_notices << connect(sensors, &DeviceSensors::orientationChanged, this,
                         &SensorsTestView::onOrientationChanged);
    sensors->beginOrientationNotifications();
    // The start level is taken again on each start, so the light test compares against the
    // brightness at the moment the page is shown.
    m_state.restartBrightness(brightness->brightness().value_or(0));
    m_notices << connect(brightness, &Brightness::brightnessChanged, this,
                         &SensorsTestView::onBrightnessChanged);
    refreshBodies();
}

void SensorsTestView::stopWatching() {
    if (!m_watching)
        return;
    m_watching = false;
    // The handlers are disconnected before the sensors are stopped, so no late notice updates the
    // state after watching has ended.
    for (const QMetaObject::Connection& notice : std::as_const(m_notices))
        disconnect(notice);
    m_notices.clear();
    m_motion->stop();
    m_env.platform.deviceSensors->setProximityMonitoringEnabled(false);
    m_env.platform.deviceSensors->endOrientationNotifications();
}

void SensorsTestView::refreshBodies() {
    for (const SensorTest& test : sensorTests)
        body(test.id)->refresh();
}

void SensorsTestView::onMotionChanged() {
    // The bodies are refreshed before anything is recorded, so each caption reflects the sample
    // that may unlock its test.
    refreshBodies();
    // A motion test is exercised when its movement is first seen.
    QList<qint64> unlocked;
    for (const SensorTest& test : sensorTests) {
        if (test.section != Section::motion)
            continue;
        const bool now = moved(test.sensor);
        // markRan is called only when a flag turns from false to true. The barometer can lose its
        // reading and be marked again when a pressure returns.
        if (now && !m_moved.contains(test.id))
            unlocked << test.id;
        if (now)
            m_moved.insert(test.id);
        else
            m_moved.remove(test.id);
    }
    // All the tests unlocked by one sample are recorded in a single call.
    if (!unlocked.isEmpty())
        m_env.store.markRan(unlocked);
}

void SensorsTestView::onProximityChanged() {
    // The platform's current proximity state is read here, rather than any value the signal
    // carries.
    if (m_state.proximityChanged(m_env.platform.deviceSensors->proximityState()))
        m_env.store.markRan({TestId::proximity});
    refreshBodies();
}

void SensorsTestView::onBrightnessChanged(double level) {
    // The platform's current brightness is preferred; the level passed by the signal is used only
    // when the platform gives none.
    if (m_state.brightnessChanged(m_env.platform.brightness->brightness().value_or(level)))
        m_env.store.markRan({TestId::ambientLight});
    refreshBodies();
}

void SensorsTestView::onOrientationChanged() {
    // The platform is asked for the current orientation; "unknown" adds nothing but still triggers
    // a refresh.
    if (m_state.orientationChanged(m_env.platform.deviceSensors->orientation()))
        m_env.store.markRan({TestId::rotation});
    refreshBodies();
}

} // namespace velk
