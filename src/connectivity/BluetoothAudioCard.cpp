/*
 * Runs the Bluetooth audio test card. It reads which output the app's sound currently uses, lets
 * the operator play the shared tone there, and marks the test exercised only when that output is a
 * Bluetooth port. The public constructor delegates to a private one, so one controls widget is
 * both handed to TestCard and given this card's layout. The value function reads m_route at
 * verdict time. Showing the card starts watching the Bluetooth state and, the first time, reads
 * the route; hiding it drops the watcher. refreshRoute redraws the controls from m_route, m_viaBT
 * and m_noBluetooth.
 */
#include "BluetoothAudioCard.h"

#include "RoutePicker.h"
#include "audio/OutputRoute.h"
#include "audio/ToneGenerator.h"
#include "components/AbsentPartLine.h"
#include "platform/AudioSession.h"
#include "platform/Bluetooth.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace velk {

namespace {

// The audio session's types of Bluetooth outputs: A2DP, hands-free and LE audio. No other counts.
const QStringList bluetoothPortTypes{QStringLiteral("Bluetooth A2DP"), QStringLiteral("Bluetooth HFP"),
                                     QStringLiteral("Bluetooth LE")};

} // namespace

// Matches port types by exact string. An empty output list gives false.
bool routesOverBluetooth(const QList<AudioOutput>& outputs) {
    return std::any_of(outputs.begin(), outputs.end(),
                       [](const AudioOutput& output) { return bluetoothPortTypes.contains(output.type); });
}

BluetoothAudioCard::BluetoothAudioCard(const Environment& env, const QTest& test, QWidget* parent)
    : BluetoothAudioCard(env, test, new QWidget, parent) {}

BluetoothAudioCard::BluetoothAudioCard(const Environment& env, const QTest& test, QWidget* controls,
                                       QWidget* parent)
    : TestCard(
          env, test, true, [this] { return m_route; }, TestMethod::operatorConfirmed, controls, parent)
    , m_env(env)
    , m_picker(new RoutePicker(*env.platform.routePicker))
    , m_routeLabel(new Label({}, TextStyle::footnote))
    , m_play(new Button(QStringLiteral("Play tone on this output"), ButtonStyle::bordered))
    , m_bluetoothLine(new Label({}, TextStyle::footnote))
    , m_absentLine(new AbsentPartLine(env.store, test.id)) {
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* choose = new QHBoxLayout;
    auto* chooseLabel = new Label(QStringLiteral("Choose the Bluetooth device:"), TextStyle::footnote);
    chooseLabel->setWordWrap(false);
    choose->addWidget(chooseLabel, 0, Qt::AlignVCenter);
    m_picker->setFixedSize(40, 40);
    choose->addWidget(m_picker, 0, Qt::AlignVCenter);
    choose->addStretch();
    column->addLayout(choose);
    column->addWidget(m_routeLabel);
    column->addWidget(m_play, 0, Qt::AlignLeft);
    column->addWidget(m_bluetoothLine);
    column->addWidget(m_absentLine);

    connect(m_play, &QAbstractButton::clicked, this, &BluetoothAudioCard::playTone);
    refreshRoute();
}

BluetoothAudioCard::~BluetoothAudioCard() = default;

// Only a show that Qt makes itself (not one from the window system) starts watching.
// watchBluetooth does nothing when a central already exists.
void BluetoothAudioCard::showEvent(QShowEvent* event) {
    TestCard::showEvent(event);
    if (!event->spontaneous())
        watchBluetooth();
    // The route is read only on the first showing. Once playTone has set m_routeRead, showing the
    // card again keeps the route text from the last play.
    if (m_routeRead)
        return;
    m_routeRead = true;
    m_route = outputRouteDescription(m_env);
    refreshRoute();
}

void BluetoothAudioCard::hideEvent(QHideEvent* event) {
    // A spontaneous hide, such as the window being minimised, keeps the central alive.
    if (!event->spontaneous())
        m_central.reset();
    TestCard::hideEvent(event);
}

void BluetoothAudioCard::watchBluetooth() {
    if (m_central)
        return;
    m_central = m_env.platform.bluetooth->makeCentral({.showPowerAlert = false});
    connect(m_central.get(), &BluetoothCentral::stateUpdated, this, [this](BluetoothState state) {
        // Only unsupported counts as having no Bluetooth. Any other reported state, such as
        // powered off, clears the flag again.
        m_noBluetooth = state == BluetoothState::unsupported;
        refreshRoute();
    });
}

void BluetoothAudioCard::playTone() {
    AudioSession& session = *m_env.platform.audio;
    // Sets the category and activates the session before reading the outputs, so the outputs list
    // is read only after the playback session is active.
    session.setCategory(AudioCategory::playback);
    session.setActive(true);
    const QList<AudioOutput> outputs = session.currentOutputs();
    m_route = describeOutputs(outputs);
    m_routeRead = true;
    m_viaBT = routesOverBluetooth(outputs);
    // The tone plays on whatever output is current; only the mark depends on the route.
    sharedTone(m_env).play(2.5, 0);
    // A play over any non-Bluetooth output leaves the test un-run, so the verdicts stay locked
    // unless the test holds a result.
    if (m_viaBT)
        m_env.store.markRan({test().id});
    refreshRoute();
}

void BluetoothAudioCard::refreshRoute() {
    m_routeLabel->setText(QStringLiteral("Output now: ") + m_route);
    // Without Bluetooth hardware there is nothing to pick: no call to pick a device, no tone.
    m_absentLine->setAbsent(m_noBluetooth);
    m_play->setEnabled(!m_noBluetooth);
    m_bluetoothLine->setVisible(!m_noBluetooth);
    // m_viaBT changes only in playTone, so a later Bluetooth state update keeps the verdict of the
    // last play.
    if (m_viaBT) {
        m_bluetoothLine->setText(QStringLiteral("Audio is routed over Bluetooth ✓"));
        m_bluetoothLine->setColor(SystemColor::green);
    } else {
        m_bluetoothLine->setText(
            QStringLiteral("Not on Bluetooth yet: pick a Bluetooth device above, then play again."));
        m_bluetoothLine->setColor(SystemColor::orange);
    }
}

} // namespace velk
