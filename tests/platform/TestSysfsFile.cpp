/*
 * Tests that sysfs attribute reads never hang the caller. LinuxBattery and LinuxSystemInfo take a
 * root path under which their sys/class tree is built in a temporary directory. FIFOs with no
 * writer are placed where attributes are expected, so any plain open or read of them never
 * returns; each test that finishes shows the code did not block. readOnWorker is tested apart,
 * with a read held open by a promise.
 */
#include "platform/linux/common/SysfsFile.h"
#include "platform/linux/system/LinuxBattery.h"
#include "platform/linux/system/LinuxSystemInfo.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <sys/stat.h>

namespace {

// Makes `path` (below `root`) a FIFO that nobody writes: opening it for reading the plain way
// waits for a writer forever, and reading it waits for data forever.
bool makeFifo(const QString& root, const QString& path) {
    // path is relative to root; mkpath creates every missing parent before the FIFO is made.
    const QString full = root + QLatin1Char('/') + path;
    return QDir().mkpath(QFileInfo(full).path()) && ::mkfifo(QFile::encodeName(full).constData(), 0600) == 0;
}

// Like makeFifo, but writes a regular file with the given content.
bool writeFile(const QString& root, const QString& path, const QByteArray& content) {
    const QString full = root + QLatin1Char('/') + path;
    QFile file(full);
    return QDir().mkpath(QFileInfo(full).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(content) == content.size();
}

} // namespace

class TestSysfsFile : public QObject {
    Q_OBJECT

private slots:
    void onlyRegularFilesAreRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a link to a FIFO") << "link";
        QTest::newRow("a folder") << "folder";
    }
    void onlyRegularFilesAreRead() {
        QFETCH(QString, kind);
        QTemporaryDir root;
        const QString attribute = QStringLiteral("sys/class/power_supply/BAT0/status");
        if (kind == QLatin1String("fifo")) {
            QVERIFY(makeFifo(root.path(), attribute));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(makeFifo(root.path(), QStringLiteral("elsewhere/pipe")));
            QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("sys/class/power_supply/BAT0"))));
            // The attribute is a link, in its own directory, to a FIFO somewhere else; following
            // the link would block.
            QVERIFY(QFile::link(root.filePath(QStringLiteral("elsewhere/pipe")), root.filePath(attribute)));
        } else {
            // mkpath makes the attribute's own name a directory.
            QVERIFY(QDir().mkpath(root.filePath(attribute)));
        }
        // All three kinds must give no value, and must do so without blocking.
        QCOMPARE(velk::readAttribute(root.filePath(attribute)), std::nullopt);
    }

    void aBlockingAttributeLeavesTheOthersReadable() {
        QTemporaryDir root;
        QVERIFY(writeFile(root.path(), "sys/class/power_supply/BAT0/type", "Battery\n"));
        QVERIFY(writeFile(root.path(), "sys/class/power_supply/BAT0/capacity", "57\n"));
        // The battery's status is a FIFO, so the state has to come from elsewhere, while type and
        // capacity stay readable.
        QVERIFY(makeFifo(root.path(), "sys/class/power_supply/BAT0/status"));
        QVERIFY(writeFile(root.path(), "sys/class/power_supply/AC/type", "Mains\n"));
        QVERIFY(writeFile(root.path(), "sys/class/power_supply/AC/online", "1\n"));
        QVERIFY(writeFile(root.path(), "sys/class/thermal/thermal_zone0/type", "acpitz\n"));
        QVERIFY(makeFifo(root.path(), "sys/class/thermal/thermal_zone0/temp"));

        velk::LinuxBattery battery(root.path());
        battery.setMonitoringEnabled(true);
        QCOMPARE(battery.state(), velk::BatteryState::charging); // from the adapter's online flag
        // The capacity text "57\n" is read as a level of 0.57.
        QCOMPARE(battery.level(), 0.57f);
        // The only thermal zone's temperature is a FIFO, so the thermal state is none.
        QCOMPARE(velk::LinuxSystemInfo(root.path()).thermalState(), std::nullopt);
    }

    // A driver that never answers: the read gives none at its deadline, the same file is not read
    // again while that read hangs, other files are, and once it ends the file is read again.
    void aStalledReadEndsAtItsDeadline() {
        // The stalling read waits until set_value, giving the test control of when the driver
        // answers.
        std::promise<void> answer;
        const std::shared_future<void> answered = answer.get_future().share();
        std::atomic<int> reads = 0;
        // The future is captured by value and shared, so the read can wait on it from another
        // thread.
        const auto stalling = [&reads, answered] {
            ++reads;
            answered.wait();
            return std::optional<QByteArray>("late");
        };
        const std::chrono::milliseconds deadline{20};

        QCOMPARE(velk::readOnWorker("stalling", stalling, deadline), std::nullopt);
        // While the first read still hangs, a second call under the same name gives none again
        // without starting the read function; reads stays at 1.
        QCOMPARE(velk::readOnWorker("stalling", stalling, deadline), std::nullopt);
        QCOMPARE(reads.load(), 1);
        // A different name gets a read of its own despite the hanging one.
        QCOMPARE(velk::readOnWorker(
                     "other", [] { return std::optional<QByteArray>("42"); }, deadline),
                 std::optional<QByteArray>("42"));

        // Releasing the promise lets the hung read finish; once it has, a new read returns "late"
        // at once because the future is ready, which makes two calls in all.
        answer.set_value();
        QVERIFY(velk::test::waitUntil([&] {
            return velk::readOnWorker("stalling", stalling, deadline) == std::optional<QByteArray>("late");
        }));
        QCOMPARE(reads.load(), 2);
    }
};

VELK_TEST_MAIN(TestSysfsFile)
#include "TestSysfsFile.moc"
