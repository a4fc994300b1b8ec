#include "platform/linux/storage/StoreLock.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestAppExit : public QObject {
    Q_OBJECT

private slots:
    // A job stuck on the thread pool (a read that a driver stalls) does not hold the app's exit,
    // nor so its lock on the saved results.
    void stuckPoolWorkDoesNotHoldTheExit() {
        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("stalled")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);

        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("VELK_STUCK_FIFO"), QFile::decodeName(fifo));
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(QUIT_WITH_STUCK_WORK), {});
        const bool ended = app.waitForFinished(60'000);
        if (!ended) {
            // Lets the stuck read end, so the hung app can be ended.
            const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            app.kill();
            app.waitForFinished();
        }
        QVERIFY2(ended, app.readAllStandardError().constData());
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);

        const velk::StoreLock lock(dir.filePath(QStringLiteral("config/velk-diagnostics/state.ini")));
        QCOMPARE(lock.outcome(), velk::StoreLock::Outcome::acquired);
    }
};

VELK_TEST_MAIN(TestAppExit)
#include "TestAppExit.moc"
