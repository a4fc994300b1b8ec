/*
 * Tests the Linux readers for network interfaces and free memory against fake sysfs, proc and
 * cgroup trees built in temporary folders, plus one check of each on the real machine. makeTree
 * writes a FileTree below a QTemporaryDir, and the reader under test gets that folder as its root.
 * For LinuxNetworkPath the folder stands for the folder of per-interface entries. For
 * LinuxMemoryStatus it stands for the filesystem root, holding meminfo, the process's cgroup lines
 * and the groups' limit files. The memory rows trace how a cgroup limit, its usage and reclaimable
 * pages narrow the figure meminfo gives.
 */
#include "platform/linux/system/LinuxMemoryStatus.h"
#include "platform/linux/system/LinuxNetworkPath.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using velk::InterfaceEntry;
using velk::InterfaceType;
using velk::NetworkInterface;

using FileTree = QMap<QString, QByteArray>;
using OptionalBytes = std::optional<quint64>;
// An empty optional means that no memory figure could be read at all.
Q_DECLARE_METATYPE(OptionalBytes)

namespace {

// 1 << 20 bytes, so bytes(1024 * MiB) is one gibibyte.
constexpr quint64 MiB = 1 << 20;

// Writes every file of `tree` (relative path -> content) below `root`; a path ending in "/" is a
// directory.
bool makeTree(const QString& root, const FileTree& tree) {
    // Stops at the first folder or file that cannot be made. A file's parent folders are made
    // first, and a key ending in "/" makes only the folder.
    for (auto entry = tree.cbegin(); entry != tree.cend(); ++entry) {
        const QString path = root + QLatin1Char('/') + entry.key();
        if (!QDir().mkpath(entry.key().endsWith('/') ? path : QFileInfo(path).path()))
            return false;
        if (entry.key().endsWith('/'))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(entry.value()) != entry.value().size())
            return false;
    }
    return true;
}

QByteArray bytes(quint64 count) {
    // Writes the number as text with a trailing newline, the way the kernel writes these counters.
    return QByteArray::number(count) + "\n";
}

// The sysfs entries of a laptop with a modem: Wi-Fi by its wireless extension or by its PHY,
// a WWAN device, a raw-IP modem link, Ethernet, a point-to-point link and the loopback.
const FileTree sysClassNet{
    {"wlan0/wireless/", {}},
    {"wlan0/type", "1\n"},
    {"wlp2s0/phy80211", "phy0"},
    {"wlp2s0/type", "1\n"},
    {"wwan0/type", "65534\n"},
    {"wwan0/uevent", "DEVTYPE=wwan\nINTERFACE=wwan0\nIFINDEX=5\n"},
    {"rmnet0/type", "519\n"},
    {"eth0/type", "1\n"},
    {"eth0/uevent", "INTERFACE=eth0\nIFINDEX=2\n"},
    {"ppp0/type", "512\n"},
    {"lo/type", "772\n"},
};

InterfaceEntry connected(const QString& name) {
    // Gives an entry that pathOver keeps; the test builds each rejected entry by changing one
    // field of it.
    return {name, true, true, false, true};
}

} // namespace

class TestNetworkMemoryReaders : public QObject {
    Q_OBJECT

private slots:
    void interfaceTypes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<InterfaceType>("type");
        // wlan0, wlp2s0 and eth0 all have type 1, so the wireless folder or the phy80211 entry,
        // not the type, sets Wi-Fi apart from Ethernet. wwan0 is known by DEVTYPE=wwan in its
        // uevent, and rmnet0 by its type alone.
        QTest::newRow("wireless extension") << "wlan0" << InterfaceType::wifi;
        QTest::newRow("802.11 PHY") << "wlp2s0" << InterfaceType::wifi;
        QTest::newRow("WWAN device") << "wwan0" << InterfaceType::cellular;
        QTest::newRow("raw-IP modem link") << "rmnet0" << InterfaceType::cellular;
        QTest::newRow("Ethernet") << "eth0" << InterfaceType::wiredEthernet;
        QTest::newRow("point-to-point") << "ppp0" << InterfaceType::other;
        QTest::newRow("loopback") << "lo" << InterfaceType::loopback;
        // tun0 has no entry, and ".." would resolve above the root; both read as other rather than
        // failing.
        QTest::newRow("not in sysfs") << "tun0" << InterfaceType::other;
        QTest::newRow("a name that climbs out") << ".." << InterfaceType::other;
    }
    void interfaceTypes() {
        QFETCH(QString, name);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), sysClassNet));
        QTEST(velk::LinuxNetworkPath::interfaceType(name, root.path()), "type");
    }

    void pathTakesOnlyConnectedInterfaces() {
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), sysClassNet));
        InterfaceEntry down = connected("eth0");
        down.up = false;
        InterfaceEntry noCarrier = connected("wlp2s0");
        noCarrier.running = false;
        InterfaceEntry noAddress = connected("ppp0");
        noAddress.hasRoutableAddress = false;
        InterfaceEntry loopback = connected("lo");
        loopback.loopback = true;
        // Entries that are down, have no carrier, have no routable address or are loopback are
        // left out, and the rest keep their given order.
        const auto path =
            velk::LinuxNetworkPath::pathOver({loopback, down, connected("wwan0"), noCarrier,
                                              connected("wlan0"), noAddress, connected("rmnet0")},
                                             root.path());
        QCOMPARE(path.availableInterfaces, (QList<NetworkInterface>{{"wwan0", InterfaceType::cellular},
                                                                    {"wlan0", InterfaceType::wifi},
                                                                    {"rmnet0", InterfaceType::cellular}}));
        // Each type is listed once, in order of first use, so rmnet0 adds no second cellular.
        QCOMPARE(path.usedInterfaceTypes,
                 (QList<InterfaceType>{InterfaceType::cellular, InterfaceType::wifi}));
    }

    void monitorReadsThePathWhenAsked() {
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), sysClassNet));
        QList<InterfaceEntry> interfaces;
        int listed = 0;
        // The lister counts its calls and returns whatever interfaces holds at that moment, which
        // shows when the list is read.
        velk::LinuxNetworkPath network(root.path(), [&] {
            ++listed;
            return interfaces;
        });
        const auto monitor = network.startMonitor();
        // interfaces is set after startMonitor, yet currentPath sees wlan0 and listed is 1, so the
        // list is read when the path is asked for, not when monitoring starts.
        interfaces = {connected("wlan0")};
        QVERIFY(monitor->currentPath().usesInterfaceType(InterfaceType::wifi));
        QCOMPARE(listed, 1);
        monitor->cancel();
        // After cancel the path is empty, though interfaces still holds wlan0.
        QVERIFY(monitor->currentPath().availableInterfaces.isEmpty());
    }

    void thisMachineListsItsInterfaces() {
        // Reads the real interfaces, so only rules that hold on any machine are checked: names are
        // set and unique, and lo, where present, is flagged as loopback.
        const QList<InterfaceEntry> interfaces = velk::LinuxNetworkPath::systemInterfaces();
        QStringList names;
        for (const InterfaceEntry& entry : interfaces) {
            QVERIFY(!entry.name.isEmpty());
            QVERIFY2(!names.contains(entry.name), qPrintable(entry.name)); // one entry per interface
            names.append(entry.name);
            if (entry.name == "lo")
                QVERIFY(entry.loopback);
        }
    }

    void availableMemory_data() {
        QTest::addColumn<FileTree>("files");
        QTest::addColumn<OptionalBytes>("available");
        // MemFree is 1000 kB and MemAvailable is 6000000 kB. The rows expect MemAvailable times
        // 1024, so MemAvailable is the figure read, with a kB of 1024 bytes.
        const QByteArray meminfo = "MemTotal: 16000000 kB\nMemFree: 1000 kB\nMemAvailable: 6000000 kB\n";
        const quint64 free = quint64(6000000) * 1024;

        // With no meminfo and no cgroup files the result is no figure, not zero.
        QTest::newRow("nothing readable") << FileTree{} << OptionalBytes();
        QTest::newRow("free memory alone") << FileTree{{"proc/meminfo", meminfo}} << OptionalBytes(free);
        // A limit of 1024 MiB less 900 MiB of usage leaves 124 MiB. The 100 MiB of inactive_file
        // is reclaimable, so usage counts as 800 MiB and 224 MiB are free, which is below the
        // meminfo figure.
        QTest::newRow("v2 limit, reclaimable file pages not counted")
            << FileTree{{"proc/meminfo", meminfo},
                        {"proc/self/cgroup", "0::/user.slice/app\n"},
                        {"sys/fs/cgroup/cgroup.controllers", "memory pids\n"},
                        {"sys/fs/cgroup/user.slice/app/memory.max", bytes(1024 * MiB)},
                        {"sys/fs/cgroup/user.slice/app/memory.current", bytes(900 * MiB)},
                        {"sys/fs/cgroup/user.slice/app/memory.stat",
                         "anon 1\ninactive_file " + bytes(100 * MiB)}}
            << OptionalBytes(224 * MiB);
        // A limit of "max" sets no bound, so the meminfo figure stands. This row has no
        // cgroup.controllers file, yet the group is still read as v2.
        QTest::newRow("v2 without a limit")
            << FileTree{{"proc/meminfo", meminfo},
                        {"proc/self/cgroup", "0::/app\n"},
                        {"sys/fs/cgroup/app/memory.max", "max\n"},
                        {"sys/fs/cgroup/app/memory.current", bytes(900 * MiB)}}
            << OptionalBytes(free);
        // The group itself has no limit, but its parent allows 512 MiB and uses 500 MiB. So the
        // parent's 12 MiB is the answer: the parent's limit is checked as well as the group's.
        QTest::newRow("v2 parent tighter than the group")
            << FileTree{{"proc/meminfo", meminfo},
                        {"proc/self/cgroup", "0::/user.slice/app\n"},
                        {"sys/fs/cgroup/user.slice/memory.max", bytes(512 * MiB)},
                        {"sys/fs/cgroup/user.slice/memory.current", bytes(500 * MiB)},
                        {"sys/fs/cgroup/user.slice/app/memory.max", "max\n"},
                        {"sys/fs/cgroup/user.slice/app/memory.current", bytes(400 * MiB)}}
            << OptionalBytes(12 * MiB);
        // The group named in proc/self/cgroup has no folder under sys/fs/cgroup, as inside a
        // container, so the root's files are read: 300 MiB less 100 MiB is 200 MiB.
        QTest::newRow("v2 group seen from inside its namespace")
            << FileTree{{"proc/meminfo", meminfo},
                        {"proc/self/cgroup", "0::/kubepods/pod1\n"},
                        {"sys/fs/cgroup/memory.max", bytes(300 * MiB)},
                        {"sys/fs/cgroup/memory.current", bytes(100 * MiB)}}
            << OptionalBytes(200 * MiB);
        // A mixed layout in which the memory controller's line points into sys/fs/cgroup/memory.
        // The group's 2048 MiB limit less (1536 - 512) MiB of usage gives 1024 MiB. Subtracting
        // the 1-byte inactive_file or cache value instead would give about 512 MiB, so
        // total_inactive_file is the value used. The root group's much higher limit does not
        // narrow the result.
        QTest::newRow("v1 memory controller beside v2")
            << FileTree{{"proc/meminfo", meminfo},
                        {"proc/self/cgroup",
                         "4:memory:/docker/abc\n3:cpu,cpuacct:/docker/abc\n0::/docker/abc\n"},
                        {"sys/fs/cgroup/unified/docker/abc/cgroup.procs", "1\n"},
                        {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
                        {"sys/fs/cgroup/memory/memory.usage_in_bytes", bytes(9000 * MiB)},
                        {"sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", bytes(2048 * MiB)},
                        {"sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes", bytes(1536 * MiB)},
                        {"sys/fs/cgroup/memory/docker/abc/memory.stat",
                         "cache 1\ninactive_file 1\ntotal_inactive_file " + bytes(512 * MiB)}}
            << OptionalBytes(1024 * MiB);
        // Usage of 300 MiB above a 256 MiB limit gives 0, not a wrapped-around unsigned
        // difference.
        QTest::newRow("v1 over its limit")
            << FileTree{{"proc/meminfo", meminfo},
                        {"proc/self/cgroup", "7:memory:/app\n"},
                        {"sys/fs/cgroup/memory/app/memory.limit_in_bytes", bytes(256 * MiB)},
                        {"sys/fs/cgroup/memory/app/memory.usage_in_bytes", bytes(300 * MiB)}}
            << OptionalBytes(0);
        // Following "/../outside" would read sys/fs/outside and give 0 bytes; instead the meminfo
        // figure is returned.
        QTest::newRow("a group path that climbs out is not followed")
            << FileTree{{"proc/meminfo", meminfo},
                        {"proc/self/cgroup", "0::/../outside\n"},
                        {"sys/fs/outside/memory.max", bytes(1 * MiB)},
                        {"sys/fs/outside/memory.current", bytes(1 * MiB)}}
            << OptionalBytes(free);
    }
    void availableMemory() {
        QFETCH(FileTree, files);
        QTemporaryDir root;
        QVERIFY(makeTree(root.path(), files));
        // The reader takes the temporary folder as the filesystem root, so proc/meminfo there
        // stands in for the system's.
        QTEST(velk::LinuxMemoryStatus(root.path()).availableBytes(), "available");
    }

    void thisMachineTellsItsFreeMemory() {
        // With no root given, the reader reads this machine, which should report some free memory.
        const auto available = velk::LinuxMemoryStatus().availableBytes();
        QVERIFY(available);
        QVERIFY(*available > 0);
    }
};

VELK_TEST_MAIN(TestNetworkMemoryReaders)
#include "TestNetworkMemoryReaders.moc"
