#pragma once

#include <QList>
#include <QString>
#include <memory>

namespace velk {

// The kinds of interface a network path can run over.
enum class InterfaceType { other, wifi, cellular, wiredEthernet, loopback };

struct NetworkInterface {
    QString name;
    InterfaceType type = InterfaceType::other;

    friend bool operator==(const NetworkInterface&, const NetworkInterface&) = default;
};

// The network path as the monitor sees it at one moment.
struct NetworkPathStatus {
    // The interface types the path is using.
    QList<InterfaceType> usedInterfaceTypes;
    // The interfaces the path could use, in the system's order.
    QList<NetworkInterface> availableInterfaces;

    bool usesInterfaceType(InterfaceType type) const { return usedInterfaceTypes.contains(type); }
};

// A running watch on the network path. It stops when cancelled or destroyed.
class NetworkPathMonitor {
public:
    virtual ~NetworkPathMonitor() = default;

    virtual NetworkPathStatus currentPath() const = 0;
    virtual void cancel() = 0;
};

// The device's network path over every interface type.
class NetworkPath {
public:
    virtual ~NetworkPath() = default;

    // Starts a monitor; its current path is meaningful once it has had a moment to settle.
    virtual std::unique_ptr<NetworkPathMonitor> startMonitor() = 0;
};

} // namespace velk
