#pragma once

#include "platform/NetworkPath.h"

#include <functional>

namespace velk {

// One interface as the system lists it with its addresses.
struct InterfaceEntry {
    QString name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    // Holds an IPv4 address or an IPv6 address beyond the link.
    bool hasRoutableAddress = false;
};

// The network path of this machine: every interface that is up, running and holds a routable
// address, typed from sysfs (Wi-Fi: a wireless extension or an 802.11 PHY; cellular: a WWAN device
// or a raw-IP link; wired: an Ethernet link). Read afresh each time the monitor is asked.
class LinuxNetworkPath final : public NetworkPath {
public:
    using InterfaceLister = std::function<QList<InterfaceEntry>()>;

    // `sysClassNet` is where the interfaces' sysfs entries are found; tests point it at a fixture
    // tree and list their own interfaces.
    explicit LinuxNetworkPath(QString sysClassNet = QStringLiteral("/sys/class/net"),
                              InterfaceLister lister = systemInterfaces);

    std::unique_ptr<NetworkPathMonitor> startMonitor() override;

    // The interfaces of this machine, in the order the system lists them.
    static QList<InterfaceEntry> systemInterfaces();
    static NetworkPathStatus pathOver(const QList<InterfaceEntry>& interfaces, const QString& sysClassNet);
    static InterfaceType interfaceType(const QString& name, const QString& sysClassNet);

private:
    QString m_sysClassNet;
    InterfaceLister m_lister;
};

} // namespace velk
