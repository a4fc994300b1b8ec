#include "platform/linux/radios/LinuxBluetooth.h"

#include <QBluetoothLocalDevice>
#include <QDir>
#include <QThread>

namespace velk {

namespace {

// Qt's adapter object on a thread of its own: making it waits on BlueZ (synchronous D-Bus calls,
// seconds with a slow or hung daemon), and its changes arrive on the thread that made it.
class AdapterWatcher final : public QObject {
    Q_OBJECT

public:
    explicit AdapterWatcher(QString root)
        : m_root(std::move(root)) {}

    void start() {
        m_adapterListed = bluetoothAdapterListed(m_root);
        m_device = new QBluetoothLocalDevice(this);
        connect(m_device, &QBluetoothLocalDevice::hostModeStateChanged, this, &AdapterWatcher::report);
        report();
    }

signals:
    void reported(bool adapterServed, bool hostPoweredOff, bool adapterListed);

private:
    void report() {
        emit reported(m_device->isValid(), m_device->hostMode() == QBluetoothLocalDevice::HostPoweredOff,
                      m_adapterListed);
    }

    QString m_root;
    QBluetoothLocalDevice* m_device = nullptr;
    bool m_adapterListed = false;
};

// A central whose adapter is made and watched on its own thread; the states reach it queued, on
// the thread that made it. Releasing it never waits for that thread: a making still stuck in
// BlueZ ends by itself, and its thread with it.
class LinuxBluetoothCentral final : public BluetoothCentral {
    Q_OBJECT

public:
    explicit LinuxBluetoothCentral(const QString& root)
        : m_thread(new QThread)
        , m_watcher(new AdapterWatcher(root)) {
        m_thread->setObjectName(QStringLiteral("Bluetooth adapter"));
        m_watcher->moveToThread(m_thread);
        connect(m_thread, &QThread::finished, m_watcher, &QObject::deleteLater);
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        connect(m_watcher, &AdapterWatcher::reported, this, &LinuxBluetoothCentral::report,
                Qt::QueuedConnection);
        m_thread->start();
        QMetaObject::invokeMethod(m_watcher, &AdapterWatcher::start, Qt::QueuedConnection);
    }

    ~LinuxBluetoothCentral() override { m_thread->quit(); }

private:
    void report(bool adapterServed, bool hostPoweredOff, bool adapterListed) {
        if (const std::optional<BluetoothState> state =
                bluetoothStateFor(adapterServed, hostPoweredOff, adapterListed))
            emit stateUpdated(*state);
    }

    QThread* m_thread;
    AdapterWatcher* m_watcher;
};

} // namespace

LinuxBluetooth::LinuxBluetooth(QString root)
    : m_root(std::move(root)) {}

std::unique_ptr<BluetoothCentral> LinuxBluetooth::makeCentral(const BluetoothCentralOptions& options) {
    // The desktop never asks the user to turn Bluetooth on, whatever the options say.
    Q_UNUSED(options);
    return std::make_unique<LinuxBluetoothCentral>(m_root);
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
