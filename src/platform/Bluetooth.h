#pragma once

#include <QObject>
#include <memory>

namespace velk {

// What a Bluetooth central reports of the radio: not known yet, restarting, no Bluetooth hardware,
// the app not permitted to use it, switched off, and ready.
enum class BluetoothState { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };

struct BluetoothCentralOptions {
    // Whether the system may ask the user to turn Bluetooth on while it is off.
    bool showPowerAlert = true;
};

// The app's side of the Bluetooth radio, made for one use and released after it. It starts out
// unknown and reports its state on the main thread some time after it is made (never while it is
// being made), then again at every change.
class BluetoothCentral : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void stateUpdated(velk::BluetoothState state);
};

// Makes Bluetooth centrals.
class Bluetooth {
public:
    virtual ~Bluetooth() = default;

    virtual std::unique_ptr<BluetoothCentral> makeCentral(const BluetoothCentralOptions& options) = 0;
};

} // namespace velk
