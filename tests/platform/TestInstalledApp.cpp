/*
 * Installs this build tree with cmake and runs the installed diagnostics app from there. It then
 * reads the running process's /proc maps to check that the device and platform libraries came from
 * the install location. Two install shapes are covered: /usr staged below a DESTDIR, and a prefix
 * inside a temporary directory. A second test halves the installed device module and expects a
 * clean exit with code 1 and a message on standard error and standard output. Each test calls the
 * helpers in order: install, then findFile to locate files, then mapped on the started process.
 */
#include "support/TestMain.h"
#include "support/TestProcess.h"
#include "support/Wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Installs this build tree (`cmake --install`) with `prefix`, below `destdir` when one is given.
bool install(const QString& prefix, const QString& destdir, QByteArray* output) {
    QProcess cmake;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing DESTDIR when none is given stops a value inherited from the test's own environment
    // from redirecting an unstaged install.
    if (destdir.isEmpty())
        environment.remove(QStringLiteral("DESTDIR"));
    else
        environment.insert(QStringLiteral("DESTDIR"), destdir);
    cmake.setProcessEnvironment(environment);
    // Merged channels let readAll return cmake's errors and output together, so a failure message
    // shows both.
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(VELK_BUILD_DIRECTORY),
                 QStringLiteral("--prefix"), prefix});
    // Two minutes at most. A timeout leaves finished false, so the install counts as failed even
    // if cmake would have succeeded later.
    const bool finished = cmake.waitForFinished(120'000);
    *output = cmake.readAll();
    // A crash and a nonzero exit code both count as failure.
    return finished && cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
}

// Returns the path of a regular file named `name` anywhere below `root`, or an empty string when
// there is none.
QString findFile(const QString& root, const QString& name) {
    QDirIterator it(root, {name}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// The files a running process has mapped whose name ends with `name`.
QStringList mapped(qint64 pid, const QString& name) {
    // If the process has ended or its maps cannot be read, the list comes back empty.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList paths;
    if (!maps.open(QIODevice::ReadOnly))
        return paths;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // In a maps line the pathname column comes last, and the first slash starts it. Anonymous
        // mappings and entries such as [heap] have no slash and are skipped.
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        // A library is mapped in several segments, one line each. The contains check keeps one
        // entry per path, so a count of one later means a single file is loaded. Matching on a
        // leading slash keeps a longer name that merely ends the same way from matching.
        if (path.endsWith(u'/' + name) && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

} // namespace

// The app installed from this build tree starts and loads its modules from where it was installed.
class TestInstalledApp : public QObject {
    Q_OBJECT

private slots:
    void installedAppLoadsItsModules_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("staged");
        QTest::newRow("/usr, staged in a DESTDIR") << "/usr" << true;
        // The empty prefix stands for a directory in the test's own temporary directory, which
        // only exists once the test runs.
        QTest::newRow("a prefix under /tmp") << QString() << false;
    }

    void installedAppLoadsItsModules() {
        QFETCH(QString, prefix);
        QFETCH(bool, staged);
        QTemporaryDir dir;
        const QString destdir = staged ? dir.filePath(QStringLiteral("stage")) : QString();
        if (prefix.isEmpty())
            prefix = dir.filePath(QStringLiteral("prefix"));
        QByteArray output;
        QVERIFY2(install(prefix, destdir, &output), output.constData());
        // With destdir /tmp/x/stage and prefix /usr, the root is /tmp/x/stage/usr. Unstaged,
        // destdir is empty and the root is just the prefix. The canonical path resolves symlinks
        // so it matches the real paths listed in /proc.
        const QString root = QFileInfo(QDir::cleanPath(destdir + prefix)).canonicalFilePath();
        const QString app = findFile(root, QStringLiteral("velk-diagnostics"));
        QVERIFY2(!app.isEmpty(), output.constData());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Any settings the app reads or writes then live under the temporary directory.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        velk::test::TestProcess process(app, {}, environment);
        QVERIFY(process.waitForStarted());
        // The module is loaded once the first window is up.
        const bool loaded = velk::test::waitUntil(
            [&] {
                // The wait also ends if the process exits, so a crash fails at once instead of
                // waiting out the minute.
                return !process.running() || !mapped(process.processId(), "libvelk_devices.so").isEmpty();
            },
            60'000);
        // loaded alone can be true because the process died, so it must also still be running.
        QVERIFY2(loaded && process.running(), process.errors().constData());
        for (const char* library : {"libvelk_devices.so", "libvelk_platform.so"}) {
            const QStringList paths = mapped(process.processId(), QString::fromLatin1(library));
            // Exactly one path: a second copy loaded from anywhere else fails here.
            QCOMPARE(paths.size(), 1);
            // The trailing slash keeps a sibling directory whose name merely starts with root from
            // passing.
            QVERIFY2(paths.first().startsWith(root + u'/'), qPrintable(paths.first()));
        }
    }

    // A device module cut short (a partial copy) makes the app say it cannot load it, on standard
    // error and in a window, and end, not fault in the loader.
    void installedAppWithACutModuleSaysSo() {
        QTemporaryDir dir;
        const QString prefix = dir.filePath(QStringLiteral("prefix"));
        QByteArray output;
        QVERIFY2(install(prefix, {}, &output), output.constData());
        const QString module = findFile(prefix, QStringLiteral("libvelk_devices.so"));
        QVERIFY(!module.isEmpty());
        QFile file(module);
        // Halving the file leaves a truncated shared object in the installed tree.
        QVERIFY(file.resize(file.size() / 2));

        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("VELK_CLOSE_ALERTS"), QStringLiteral("1"));
        app.setProcessEnvironment(environment);
        app.start(findFile(prefix, QStringLiteral("velk-diagnostics")), {});
        QVERIFY(app.waitForFinished(60'000));
        const QString said = QString::fromLocal8Bit(app.readAllStandardError());
        // A fault in the loader would show as a crash exit rather than a normal exit with code 1.
        QVERIFY2(app.exitStatus() == QProcess::NormalExit && app.exitCode() == 1, qPrintable(said));
        // The message must name the module by the full path findFile returned under the prefix.
        QVERIFY2(said.contains(QStringLiteral("VELK Diagnostics cannot load its device module (") + module +
                               QStringLiteral(" is cut short (")),
                 qPrintable(said));
        // In a window too.
        const QString shown = QString::fromLocal8Bit(app.readAllStandardOutput());
        QVERIFY2(shown.contains(QStringLiteral("alert: VELK Diagnostics cannot load its device module (")),
                 qPrintable(shown));
    }
};

VELK_TEST_MAIN(TestInstalledApp)
#include "TestInstalledApp.moc"
