#pragma once

#include "platform/NetworkPath.h"

#include <QStringList>

namespace velk {

// A network path a test sets. Its monitors report `path` and log what is done with them in
// `events` ("started", "read", "cancelled"), so a test can check the order against the clock.
class FakeNetworkPath final : public NetworkPath {
public:
    std::unique_ptr<NetworkPathMonitor> startMonitor() override;

    // Scripts a path that uses and offers exactly these interface types, in this order.
    void setInterfaces(const QList<InterfaceType>& types);

    NetworkPathStatus path;
    QStringList events;
};

} // namespace velk
