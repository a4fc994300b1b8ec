#pragma once

#include "platform/Bluetooth.h"

#include <QString>
#include <optional>

namespace velk {

// Bluetooth on this machine, through BlueZ. Each central watches the machine's first adapter:
// host mode off is powered off, any other mode powered on. No adapter at all is a device without
// Bluetooth hardware (unsupported). Linux asks no permission, so a central never reports
// unauthorized. The kernel's adapters are listed below `root` ("/" here; a test points it at a tree of
// its own).
class LinuxBluetooth final : public Bluetooth {
public:
    explicit LinuxBluetooth(QString root = QStringLiteral("/"));

    std::unique_ptr<BluetoothCentral> makeCentral(const BluetoothCentralOptions& options) override;

private:
    QString m_root;
};

// Whether the kernel lists a Bluetooth adapter (/sys/class/bluetooth/hci*) below `root`.
bool bluetoothAdapterListed(const QString& root);

// The state a central reports: from the host mode of BlueZ's adapter when it serves one; unsupported when
// neither BlueZ nor the kernel knows an adapter; none (nothing reported, the state stays unknown) when the
// kernel lists an adapter that BlueZ does not serve.
std::optional<BluetoothState> bluetoothStateFor(bool adapterServed, bool hostPoweredOff, bool adapterListed);

} // namespace velk
