/*
 * Each monitor holds a reference to its FakeNetworkPath, logs its start, every read and every
 * cancel in that path's events, and reports the path's current value on each read, so later
 * changes to the path show through.
 */
#include "FakeNetworkPath.h"

namespace velk {

namespace {

class FakeMonitor final : public NetworkPathMonitor {
public:
    explicit FakeMonitor(FakeNetworkPath& owner)
        : m_owner(owner) {
        m_owner.events.append(QStringLiteral("started"));
    }

    NetworkPathStatus currentPath() const override {
        m_owner.events.append(QStringLiteral("read"));
        return m_owner.path;
    }
    void cancel() override { m_owner.events.append(QStringLiteral("cancelled")); }

private:
    FakeNetworkPath& m_owner;
};

} // namespace

std::unique_ptr<NetworkPathMonitor> FakeNetworkPath::startMonitor() {
    return std::make_unique<FakeMonitor>(*this);
}

// Interfaces are named if0, if1 and so on by position, while used types keep first-seen order
// without repeats; for example, types A, B, A give three interfaces and the used types A, B.
void FakeNetworkPath::setInterfaces(const QList<InterfaceType>& types) {
    path = {};
    int index = 0;
    for (InterfaceType type : types) {
        path.availableInterfaces.append(NetworkInterface{QStringLiteral("if%1").arg(index++), type});
        if (!path.usedInterfaceTypes.contains(type))
            path.usedInterfaceTypes.append(type);
    }
}

} // namespace velk
