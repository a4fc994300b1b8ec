#pragma once

#include "components/TestCard.h"
#include "results/Environment.h"

#include <memory>

namespace velk {

class AbsentPartLine;
class BluetoothCentral;
class Button;
class Label;
class RoutePicker;
struct AudioOutput;

// Whether the app's sound goes to a Bluetooth device: one of the outputs is of a Bluetooth port
// type (A2DP, hands-free or LE audio).
bool routesOverBluetooth(const QList<AudioOutput>& outputs);

// The Bluetooth audio test: the operator picks a Bluetooth output with the route picker and plays
// the shared test tone on the current output; the test counts as exercised only when the tone went
// to a Bluetooth output. The recorded value is the route text of the last play (or of the card's
// first showing). On a phone without Bluetooth the card shows its absent line beside a disabled
// play button.
class BluetoothAudioCard : public TestCard {
    Q_OBJECT

public:
    BluetoothAudioCard(const Environment& env, const QTest& test, QWidget* parent = nullptr);
    ~BluetoothAudioCard() override;

    QString route() const { return m_route; }
    bool viaBT() const { return m_viaBT; }
    // The action of "Play tone on this output".
    void playTone();

    RoutePicker* routePicker() const { return m_picker; }
    Label* routeLabel() const { return m_routeLabel; }
    Button* playButton() const { return m_play; }
    Label* bluetoothLine() const { return m_bluetoothLine; }
    AbsentPartLine* absentLine() const { return m_absentLine; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    BluetoothAudioCard(const Environment& env, const QTest& test, QWidget* controls, QWidget* parent);
    // While shown, the radio's state: a phone without Bluetooth hardware has no Bluetooth output.
    void watchBluetooth();
    void refreshRoute();

    Environment m_env;
    QString m_route;
    bool m_viaBT = false;
    bool m_routeRead = false;
    bool m_noBluetooth = false;
    std::unique_ptr<BluetoothCentral> m_central;

    RoutePicker* m_picker;
    Label* m_routeLabel;
    Button* m_play;
    Label* m_bluetoothLine;
    AbsentPartLine* m_absentLine;
};

} // namespace velk
