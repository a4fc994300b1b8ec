/*
 * Durability tests for ResultStore over the Linux key-value store on real files in temporary
 * directories. platformWithSettings gives each store a Platform that points at a chosen file, so
 * reopening that path shows what earlier syncs left on disk. The cases cover a process that ends
 * abruptly after recording, file and folder modes, a disk that fills during a save, the failure
 * messages, the file size signal, the older INI form, a key stored both ways, and things planted
 * at the store's name. A forked child killed at random moments checks every save, reporting each
 * save over a pipe (saveUntilKilled and awaitSaves). A launched app checks the refusal to start
 * without the store lock.
 */
#include "platform/Platform.h"
#include "platform/linux/storage/LinuxKeyValueStore.h"
#include "platform/linux/storage/StoreLock.h"
#include "platform/linux/system/LinuxClock.h"
#include "platform/linux/system/LinuxSystemInfo.h"
#include "results/ResultStore.h"
#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A new Platform per call, so a reload reads the file again instead of any in-memory state.
velk::Platform platformWithSettings(const QString& file) {
    velk::Platform platform;
    platform.clock = std::make_unique<velk::LinuxClock>();
    platform.settings = std::make_unique<velk::LinuxKeyValueStore>(file);
    platform.system = std::make_unique<velk::LinuxSystemInfo>();
    return platform;
}

// Permission bits only; -1 when stat fails, which matches no mode.
int modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& directory) {
    // Hidden and system entries are listed too, so leftover temporary or lock files show up.
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The body that the saving child stores with state n.
QByteArray bodyOf(qint64 n) {
    // 500 to 8499 bytes of one letter: n = 1 gives 8419 bytes of 'b'. Sizes and letters differ
    // from state to state, so a torn or mixed file fails the comparison.
    return QByteArray(int(500 + (n * 7919) % 8000), char('a' + n % 26));
}

// In a forked child: saves ever newer states until it is killed, and writes the number of each
// state to `acks` once its save has returned. State n holds n under "n" and bodyOf(n) under "body".
[[noreturn]] void saveUntilKilled(const QString& file, int acks) {
    velk::LinuxKeyValueStore store(file);
    // Resumes after the last synced number, so n keeps growing across rounds on the same file.
    qint64 n = store.text(QStringLiteral("n")).value_or(QStringLiteral("0")).toLongLong();
    for (;;) {
        ++n;
        store.setData(QStringLiteral("body"), bodyOf(n));
        store.setText(QStringLiteral("n"), QString::number(n));
        // The ack is written only after sync returns, so the parent never counts a save still in
        // progress; a failed sync or write ends the child with no ack.
        if (!store.sync() || ::write(acks, &n, sizeof n) != sizeof n)
            ::_exit(1);
    }
}

// The number of the last of `count` saves that the child reported; none when it stopped first.
std::optional<qint64> awaitSaves(int acks, qint64 count) {
    qint64 last = 0;
    // Each ack is waited for at most 10 s; a timeout or a short read means the child stopped.
    for (qint64 seen = 0; seen < count; ++seen) {
        pollfd ready{acks, POLLIN, 0};
        if (::poll(&ready, 1, 10'000) != 1 || ::read(acks, &last, sizeof last) != sizeof last)
            return std::nullopt;
    }
    return last;
}

} // namespace

class TestStoreDurability : public QObject {
    Q_OBJECT

private slots:
    // The helper records a result and exits without a normal shutdown of the store; a fresh store
    // must still find it.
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
        // This record rewrites the file after the first save, and the modes below are checked
        // after that rewrite.
        store.record(1, velk::TestStatus::pass); // the file is rewritten: the mode must hold

        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(modeOf(QFileInfo(file).absolutePath()), 0700);
        QCOMPARE(velk::ResultStore(platform).pairingCode(), QStringLiteral("AB12CD"));
    }

    // A disk that fills during a save: the save says so, the results stay in memory, and the file
    // keeps the state saved before.
    void saveOnAFullDiskKeepsTheEarlierState() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("config/state.ini"));
        velk::Platform platform = platformWithSettings(file);
        velk::ResultStore store(platform);
        store.setPairingCode(QStringLiteral("AB12CD"));
        store.record(1, velk::TestStatus::pass);
        const QByteArray earlier = contentsOf(file);
        // The record already synced, so the file holds state with one result.
        QVERIFY(!earlier.isEmpty());

        bool saved = true;
        {
            // The size limit is the current file size, so any larger rewrite fails; it is lifted
            // when the scope ends.
            const velk::test::FileSizeLimit full{rlim_t(earlier.size())};
            // 59 results with 100-character observations, each saving through record and each too
            // big for the limit.
            for (qint64 id = 2; id <= 60; ++id)
                store.record(id, velk::TestStatus::fail, QStringLiteral("value"),
                             QString(100, QLatin1Char('o')));
            saved = store.save();
        }
        QVERIFY(!saved);
        QCOMPARE(store.doneCount(), 60);
        // The file and its folder are untouched: the old bytes remain and no temporary file is
        // left.
        QCOMPARE(contentsOf(file), earlier);
        QCOMPARE(entries(QFileInfo(file).absolutePath()), QStringList{"state.ini"});

        velk::Platform again = platformWithSettings(file);
        const velk::ResultStore reloaded(again);
        QCOMPARE(reloaded.doneCount(), 1);
        QCOMPARE(reloaded.pairingCode(), QStringLiteral("AB12CD"));
    }

    // A save that fails says why, in words the operator is shown.
    void failedSaveSaysWhy_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("full disk") << "full disk";
        QTest::newRow("FIFO at the store's name") << "fifo";
        QTest::newRow("store directory through a link") << "linked directory";
    }
    // Each cause must give its own message in saveFailure: EFBIG's system text for a full disk, or
    // a sentence naming the path for a FIFO or a linked folder.
    void failedSaveSaysWhy() {
        QFETCH(QString, cause);
        QTemporaryDir dir;
        const QString directory = dir.filePath(QStringLiteral("config"));
        const QString file = directory + QStringLiteral("/state.ini");
        QVERIFY(QDir().mkpath(directory));
        QString expected = qt_error_string(EFBIG);
        if (cause == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
            expected = file + QStringLiteral(" is not a file of this user's");
        } else if (cause == QLatin1String("linked directory")) {
            const QString target = dir.filePath(QStringLiteral("target"));
            QVERIFY(QDir().mkdir(target));
            QVERIFY(QDir().rmdir(directory));
            QVERIFY(QFile::link(target, directory));
            expected = directory + QStringLiteral(" is not a folder of this user's alone");
        }

        velk::Platform platform = platformWithSettings(file);
        velk::ResultStore store(platform);
        std::optional<velk::test::FileSizeLimit> full;
        if (cause == QLatin1String("full disk"))
            full.emplace(rlim_t(10));
        store.record(4, velk::TestStatus::pass);
        // The limit is lifted before the comparison, and the message must stay as recorded.
        full.reset();
        QCOMPARE(store.saveFailure(), expected);
        QCOMPARE(store.doneCount(), 1);
    }

    // Past the file size limit the system would end the process in the middle of a save; the
    // save fails instead, and says so.
    void saveOverTheFileSizeLimitFailsInsteadOfEndingTheApp() {
        // Fork keeps the signal and limit changes out of the test process.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("config/state.ini"));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // As the app starts: nobody has asked to ignore the signal.
            std::signal(SIGXFSZ, SIG_DFL);
            velk::Platform platform = platformWithSettings(file);
            velk::ResultStore store(platform);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 10;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            store.record(4, velk::TestStatus::pass);
            ::_exit(store.saveFailure() == qt_error_string(EFBIG) ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(!WIFSIGNALED(status), qPrintable("ended by signal " + QString::number(WTERMSIG(status))));
        QCOMPARE(WEXITSTATUS(status), 0);
        // Nothing is left in the folder, not even a partial or temporary file.
        QCOMPARE(entries(QFileInfo(file).absolutePath()), QStringList());
    }

    // The INI file that earlier versions wrote through QSettings.
    void fileSavedInTheEarlierFormStillLoads() {
        // A scratch store produces the JSON payload, and QSettings then writes it in INI form
        // together with the pairing-code and IMEI entries. The operator name holds characters that
        // INI escapes, and the observation holds a newline. The second round loads the file that
        // the first round's save rewrote.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("config/state.ini"));
        QByteArray json;
        {
            velk::Platform scratch = platformWithSettings(dir.filePath(QStringLiteral("scratch/state.ini")));
            velk::ResultStore source(scratch);
            source.setOperatorName(QStringLiteral("Zoë \"Ana\" ; = , \\"));
            source.record(4, velk::TestStatus::pass, QStringLiteral("96/96"), QStringLiteral("done\nin 12 s"),
                          velk::TestMethod::automated);
            json = QJsonDocument(source.payload()).toJson(QJsonDocument::Compact);
        }
        {
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QSettings earlier(file, QSettings::IniFormat);
            earlier.setValue(velk::ResultStore::key, json);
            earlier.setValue(velk::ResultStore::key + QStringLiteral(".code"), QStringLiteral("AB12CD"));
            earlier.setValue(velk::ResultStore::key + QStringLiteral(".imei1"),
                             QStringLiteral("356938035643809"));
            earlier.setValue(velk::ResultStore::key + QStringLiteral(".imei2"), QString());
            earlier.sync();
            QCOMPARE(earlier.status(), QSettings::NoError);
        }
        // Confirms the file really is in the INI form before it is loaded.
        QVERIFY(contentsOf(file).startsWith("[General]"));

        for (const char* round : {"as saved before", "saved again"}) {
            velk::Platform platform = platformWithSettings(file);
            velk::ResultStore store(platform);
            const auto result = store.result(4);
            QVERIFY2(result, round);
            QCOMPARE(result->observation, QStringLiteral("done\nin 12 s"));
            QCOMPARE(store.operatorName(), QStringLiteral("Zoë \"Ana\" ; = , \\"));
            QCOMPARE(store.pairingCode(), QStringLiteral("AB12CD"));
            QCOMPARE(store.imei1(), QStringLiteral("356938035643809"));
            QVERIFY(store.save());
        }
        // Saving over the INI file leaves no extra entries beside it.
        QCOMPARE(entries(QFileInfo(file).absolutePath()), QStringList{"state.ini"});
    }

    // A key is held one way only, also when the file names it both ways.
    void keyInTheFileAsDataAndAsTextIsData() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("config/state.ini"));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile planted(file);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        // "k" appears under both data and text; "other" only under text.
        planted.write(R"({"format":1,"data":{"k":"AAE="},"text":{"k":"t","other":"u"}})");
        planted.close();
        for (const char* round : {"as found", "saved again"}) {
            velk::LinuxKeyValueStore store(file);
            // The data entry wins and the text entry for the same key is dropped, both as found
            // and after a save writes the file again.
            QCOMPARE(store.data(QStringLiteral("k")), QByteArray("\x00\x01", 2));
            QVERIFY2(!store.text(QStringLiteral("k")), round);
            QCOMPARE(store.text(QStringLiteral("other")), QStringLiteral("u"));
            QVERIFY(store.sync());
        }
    }

    // Something planted at the store's name is neither read nor written over: the store starts
    // empty, keeps its results in memory, and its saves fail.
    void plantedStoreFileIsLeftAlone_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("link to a file") << "link";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("directory") << "directory";
        QTest::newRow("another user's file") << "other user";
        QTest::newRow("linked store directory") << "linked directory";
    }
    // A real saved state is written to target first, so the planted name can point at it and any
    // write through the link would show.
    void plantedStoreFileIsLeftAlone() {
        QFETCH(QString, planted);
        QTemporaryDir dir;
        QString file = dir.filePath(QStringLiteral("config/state.ini"));
        const QString target = dir.filePath(QStringLiteral("target"));
        QByteArray saved;
        {
            // A real saved state, for the planted names to point at.
            velk::Platform platform = platformWithSettings(target + QStringLiteral("/state.ini"));
            velk::ResultStore store(platform);
            store.record(4, velk::TestStatus::pass);
            saved = contentsOf(target + QStringLiteral("/state.ini"));
        }
        const QByteArray native = QFile::encodeName(file);
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        if (planted == QLatin1String("link")) {
            QVERIFY(QFile::link(target + QStringLiteral("/state.ini"), file));
        } else if (planted == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(native.constData(), 0600) == 0);
        } else if (planted == QLatin1String("directory")) {
            QVERIFY(QDir().mkdir(file));
        } else if (planted == QLatin1String("other user")) {
            QVERIFY(QFile::copy(target + QStringLiteral("/state.ini"), file));
            // Another owner can be given only by root; others skip after copying.
            if (::geteuid() != 0)
                QSKIP("only the administrator can give a file to another user");
            // Hands the copy to an id that is not this user's.
            QVERIFY(::chown(native.constData(), 65534, 65534) == 0);
        } else {
            QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("linked"))));
            // The store path now goes through a link to the target folder.
            file = dir.filePath(QStringLiteral("linked/state.ini"));
        }

        velk::Platform platform = platformWithSettings(file);
        velk::ResultStore store(platform);
        QCOMPARE(store.doneCount(), 0);
        store.record(7, velk::TestStatus::fail);
        QVERIFY(!store.save());
        QCOMPARE(store.doneCount(), 1);
        // The real state behind the link is byte for byte what it was.
        QCOMPARE(contentsOf(target + QStringLiteral("/state.ini")), saved);
        // For the FIFO and the directory, the planted entry is still the only one, so a failed
        // save leaves no temporary file.
        if (planted == QLatin1String("fifo") || planted == QLatin1String("directory"))
            QCOMPARE(entries(QFileInfo(file).absolutePath()), QStringList{"state.ini"});
    }

    // A process that saves is killed at random moments of its saves: the file always holds a whole
    // state, never one older than a save that had returned.
    void killedSavesNeverLeaveAShorterStore() {
        // In memory where the system offers it: a kill tests the rename, not the disk's speed.
        QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                              ? QStringLiteral("/dev/shm/velk-XXXXXX")
                              : QDir::tempPath() + "/velk-XXXXXX");
        const QString file = dir.filePath(QStringLiteral("config/state.ini"));
        qint64 acknowledged = 0;
        // Six rounds on the same file, each killing a child after 1 to 3 acknowledged saves.
        for (int round = 0; round < 6; ++round) {
            int acks[2];
            QVERIFY(::pipe(acks) == 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::close(acks[0]);
                saveUntilKilled(file, acks[1]);
            }
            ::close(acks[1]);
            const qint64 savesBeforeKill = QRandomGenerator::global()->bounded(1, 4);
            const std::optional<qint64> last = awaitSaves(acks[0], savesBeforeKill);
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ::close(acks[0]);
            QVERIFY2(last, "the saving process stopped");
            // The highest save acknowledged in any round; the file may never hold an older state
            // than that.
            acknowledged = std::max(acknowledged, *last);

            const velk::LinuxKeyValueStore store(file);
            QVERIFY(store.isPersistent());
            const qint64 n = store.text(QStringLiteral("n")).value_or(QString()).toLongLong();
            QVERIFY2(n >= acknowledged,
                     qPrintable(QString::number(n) + " < " + QString::number(acknowledged)));
            // The body must belong to the same state as n, which rules out a file mixing two
            // saves.
            QCOMPARE(store.data(QStringLiteral("body")), bodyOf(n));
        }
        // The next app to start on the store removes what the killed saves left.
        const velk::StoreLock lock(file);
        QCOMPARE(lock.outcome(), velk::StoreLock::Outcome::acquired);
        QCOMPARE(entries(QFileInfo(file).absolutePath()), (QStringList{"state.ini", "state.ini.lock"}));
    }

    // The app does not start on saved results that another app uses, nor on ones whose lock it
    // cannot take: it says so, on standard error and in a window, and ends before it reads them.
    void appRefusesAStoreItCannotLock_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("message");
        QTest::newRow("another app holds the lock")
            << "held"
            << "VELK Diagnostics is already running with these saved results.";
        QTest::newRow("a folder with contents at the lock's name")
            << "folder"
            << "VELK Diagnostics cannot lock its saved results (";
        QTest::newRow("store directory through a link") << "linked directory"
                                                        << "VELK Diagnostics cannot lock its saved results (";
    }
    // XDG_CONFIG_HOME points the app's store at file, and the offscreen platform lets it run
    // without a display. The app must exit with code 1 and print the message on stderr and, after
    // "alert: ", on stdout.
    void appRefusesAStoreItCannotLock() {
        QFETCH(QString, obstacle);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString directory = dir.filePath(QStringLiteral("config/velk-diagnostics"));
        const QString file = directory + QStringLiteral("/state.ini");
        std::optional<velk::StoreLock> otherApp;
        if (obstacle == QLatin1String("held")) {
            otherApp.emplace(file);
            QCOMPARE(otherApp->outcome(), velk::StoreLock::Outcome::acquired);
        } else if (obstacle == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file + QStringLiteral(".lock/inside")));
        } else {
            const QString target = dir.filePath(QStringLiteral("target"));
            QVERIFY(QDir().mkpath(target));
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("config"))));
            QVERIFY(QFile::link(target, directory));
        }

        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VELK_CLOSE_ALERTS"), QStringLiteral("1"));
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(VELK_APP), {});
        // Still running after 20 s means the app started instead of refusing; it is killed and the
        // test fails.
        if (!app.waitForFinished(20'000)) {
            app.kill();
            app.waitForFinished();
            QFAIL("the app started");
        }
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(app.readAllStandardError());
        QVERIFY2(said.contains(message), qPrintable(said));
        // And in a window, for an app started from a launcher.
        const QString shown = QString::fromLocal8Bit(app.readAllStandardOutput());
        QVERIFY2(shown.contains(QStringLiteral("alert: ") + message), qPrintable(shown));
        // The app ended before creating the store file.
        QVERIFY(!QFileInfo::exists(file));
    }
};

VELK_TEST_MAIN(TestStoreDurability)
#include "TestStoreDurability.moc"
