/*
 * Turns the system's interface list into a network path status. systemInterfaces merges the
 * getifaddrs items by interface name. pathOver keeps the interfaces that are up, running, not
 * loopback, routably addressed and plainly named, and types each one through interfaceType, which
 * reads that interface's sysfs directory below sysClassNet. A monitor from startMonitor holds its
 * own copies of the directory and the lister, and it works the path out again on every currentPath
 * call until it is cancelled; after that it returns an empty status.
 */
#include "platform/linux/system/LinuxNetworkPath.h"

#include "platform/linux/common/SysfsFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace velk {

namespace {

// Link types of /sys/class/net/*/type.
constexpr int linkTypeEthernet = 1;
constexpr int linkTypeLoopback = 772;
constexpr int linkTypeRawIp = 519; // cellular modems that carry bare IP packets

// sysfs, procfs and cgroup files, read without blocking on a stalled driver.
QByteArray fileContent(const QString& path) {
    return readSmallFile(path).value_or(QByteArray());
}

// Rejects names that would point outside the interface's own directory once joined to sysClassNet:
// an empty name points at sysClassNet itself, a slash descends into another path, and "." or ".."
// name the same or the parent directory.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

class LinuxNetworkPathMonitor final : public NetworkPathMonitor {
public:
    LinuxNetworkPathMonitor(QString sysClassNet, LinuxNetworkPath::InterfaceLister lister)
        : m_sysClassNet(std::move(sysClassNet))
        , m_lister(std::move(lister)) {}

    NetworkPathStatus currentPath() const override {
        // After cancel, the monitor answers with an empty status and does not list the interfaces
        // again.
        if (m_cancelled)
            return {};
        // Each call lists the interfaces afresh; nothing is cached between calls.
        return LinuxNetworkPath::pathOver(m_lister(), m_sysClassNet);
    }
    void cancel() override { m_cancelled = true; }

private:
    QString m_sysClassNet;
    LinuxNetworkPath::InterfaceLister m_lister;
    bool m_cancelled = false;
};

} // namespace

LinuxNetworkPath::LinuxNetworkPath(QString sysClassNet, InterfaceLister lister)
    : m_sysClassNet(std::move(sysClassNet))
    , m_lister(std::move(lister)) {}

std::unique_ptr<NetworkPathMonitor> LinuxNetworkPath::startMonitor() {
    return std::make_unique<LinuxNetworkPathMonitor>(m_sysClassNet, m_lister);
}

QList<InterfaceEntry> LinuxNetworkPath::systemInterfaces() {
    QList<InterfaceEntry> entries;
    ifaddrs* list = nullptr;
    // On failure an empty list is returned, so the path shows no interface.
    if (::getifaddrs(&list) != 0)
        return entries;
    // getifaddrs yields one item per address as well as items without one, so the same name
    // recurs; the first item of a name creates its entry at the end and later items update it,
    // keeping first-seen order.
    for (const ifaddrs* item = list; item; item = item->ifa_next) {
        if (!item->ifa_name)
            continue;
        const QString name = QString::fromLocal8Bit(item->ifa_name);
        auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const InterfaceEntry& e) { return e.name == name; });
        if (entry == entries.end()) {
            entries.append(InterfaceEntry{name});
            entry = entries.end() - 1;
        }
        // Flags are OR-ed across all items of one name, so an interface counts as up if any of its
        // items says so.
        entry->up = entry->up || (item->ifa_flags & IFF_UP);
        entry->running = entry->running || (item->ifa_flags & IFF_RUNNING);
        entry->loopback = entry->loopback || (item->ifa_flags & IFF_LOOPBACK);
        // An item without an address has already added its flags above before it is skipped.
        if (!item->ifa_addr)
            continue;
        // Any IPv4 address marks the entry routable; only IPv6 addresses are checked for
        // link-local and loopback scope.
        if (item->ifa_addr->sa_family == AF_INET) {
            entry->hasRoutableAddress = true;
        } else if (item->ifa_addr->sa_family == AF_INET6) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(item->ifa_addr);
            if (!IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&address->sin6_addr))
                entry->hasRoutableAddress = true;
        }
    }
    ::freeifaddrs(list);
    return entries;
}

NetworkPathStatus LinuxNetworkPath::pathOver(const QList<InterfaceEntry>& interfaces,
                                             const QString& sysClassNet) {
    NetworkPathStatus path;
    for (const InterfaceEntry& entry : interfaces) {
        // Example: wlan0, up and running but holding only fe80:: addresses, keeps
        // hasRoutableAddress false and is skipped.
        if (entry.loopback || !entry.up || !entry.running || !entry.hasRoutableAddress ||
            !isPlainName(entry.name))
            continue;
        const InterfaceType type = interfaceType(entry.name, sysClassNet);
        // An interface without the loopback flag whose sysfs link type is loopback is dropped here
        // as well.
        if (type == InterfaceType::loopback)
            continue;
        path.availableInterfaces.append(NetworkInterface{entry.name, type});
        // Each type is listed once, in order of first appearance: two Ethernet interfaces give a
        // single wiredEthernet.
        if (!path.usedInterfaceTypes.contains(type))
            path.usedInterfaceTypes.append(type);
    }
    return path;
}

InterfaceType LinuxNetworkPath::interfaceType(const QString& name, const QString& sysClassNet) {
    // The check is repeated because this function is public and joins the name into a path.
    if (!isPlainName(name))
        return InterfaceType::other;
    const QString directory = sysClassNet + QLatin1Char('/') + name;
    // A missing uevent file reads as empty and gives one empty line, which matches no DEVTYPE.
    const QList<QByteArray> uevent = fileContent(directory + QStringLiteral("/uevent")).split('\n');
    // Wi-Fi is tested first, so a wireless interface that also reports the Ethernet link type
    // still comes out as wifi.
    if (QFileInfo(directory + QStringLiteral("/wireless")).isDir() ||
        QFileInfo::exists(directory + QStringLiteral("/phy80211")) || uevent.contains("DEVTYPE=wlan"))
        return InterfaceType::wifi;
    bool known = false;
    // known stays false when the type file is missing or not a number, and then none of the
    // link-type tests below can match.
    const int linkType = fileContent(directory + QStringLiteral("/type")).trimmed().toInt(&known);
    if (uevent.contains("DEVTYPE=wwan") || (known && linkType == linkTypeRawIp))
        return InterfaceType::cellular;
    if (known && linkType == linkTypeLoopback)
        return InterfaceType::loopback;
    if (known && linkType == linkTypeEthernet)
        return InterfaceType::wiredEthernet;
    return InterfaceType::other;
}

} // namespace velk
