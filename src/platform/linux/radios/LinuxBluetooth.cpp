#include "platform/linux/radios/LinuxBluetooth.h"

#include <QBluetoothLocalDevice>
#include <QDir>

namespace velk {

namespace {

class LinuxBluetoothCentral final : public BluetoothCentral {
    Q_OBJECT

public:
    explicit LinuxBluetoothCentral(bool adapterListed)
        : m_device(new QBluetoothLocalDevice(this))
        , m_adapterListed(adapterListed) {
        connect(m_device, &QBluetoothLocalDevice::hostModeStateChanged, this, &LinuxBluetoothCentral::report);
        // The first report follows the making, once the maker holds the central.
        QMetaObject::invokeMethod(this, &LinuxBluetoothCentral::report, Qt::QueuedConnection);
    }

private:
    void report() {
        const std::optional<BluetoothState> state =
            bluetoothStateFor(m_device->isValid(),
                              m_device->hostMode() == QBluetoothLocalDevice::HostPoweredOff, m_adapterListed);
        if (state)
            emit stateUpdated(*state);
    }

    QBluetoothLocalDevice* m_device;
    bool m_adapterListed;
};

} // namespace

LinuxBluetooth::LinuxBluetooth(QString root)
    : m_root(std::move(root)) {}

std::unique_ptr<BluetoothCentral> LinuxBluetooth::makeCentral(const BluetoothCentralOptions& options) {
    // The desktop never asks the user to turn Bluetooth on, whatever the options say.
    Q_UNUSED(options);
    return std::make_unique<LinuxBluetoothCentral>(bluetoothAdapterListed(m_root));
}

bool bluetoothAdapterListed(const QString& root) {
    const QDir adapters(root + QStringLiteral("/sys/class/bluetooth"));
    return !adapters.entryList({QStringLiteral("hci*")}, QDir::AllEntries | QDir::System).isEmpty();
}

std::optional<BluetoothState> bluetoothStateFor(bool adapterServed, bool hostPoweredOff, bool adapterListed) {
    if (adapterServed)
        return hostPoweredOff ? BluetoothState::poweredOff : BluetoothState::poweredOn;
    if (!adapterListed)
        return BluetoothState::unsupported;
    return std::nullopt;
}

} // namespace velk

#include "LinuxBluetooth.moc"
