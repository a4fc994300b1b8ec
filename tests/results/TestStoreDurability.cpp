#include "platform/Platform.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxKeyValueStore.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "results/ResultStore.h"
#include "support/TestMain.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

velk::Platform platformWithSettings(const QString& file) {
    velk::Platform platform;
    platform.clock = std::make_unique<velk::LinuxClock>();
    platform.settings = std::make_unique<velk::LinuxKeyValueStore>(file);
    platform.system = std::make_unique<velk::LinuxSystemInfo>();
    return platform;
}

int modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

} // namespace

class TestStoreDurability : public QObject {
    Q_OBJECT

private slots:
    void recordedResultSurvivesAnAbruptEnd() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("config/state.ini"));
        QProcess child;
        child.start(QStringLiteral(RECORD_AND_EXIT), {file});
        QVERIFY(child.waitForFinished(30'000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        velk::Platform platform = platformWithSettings(file);
        velk::ResultStore store(platform);
        const auto result = store.result(4);
        QVERIFY(result);
        QCOMPARE(result->status, velk::TestStatus::pass);
        QCOMPARE(result->value, QStringLiteral("96/96"));
        QCOMPARE(result->method, velk::TestMethod::automated);
    }

    void savedStateIsPrivateToTheUser() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("config/state.ini"));
        velk::Platform platform = platformWithSettings(file);
        velk::ResultStore store(platform);
        store.setPairingCode(QStringLiteral("AB12CD"));
        store.save();
        store.record(1, velk::TestStatus::pass); // the file is rewritten: the mode must hold

        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(modeOf(QFileInfo(file).absolutePath()), 0700);
        QCOMPARE(velk::ResultStore(platform).pairingCode(), QStringLiteral("AB12CD"));
    }
};

VELK_TEST_MAIN(TestStoreDurability)
#include "TestStoreDurability.moc"
