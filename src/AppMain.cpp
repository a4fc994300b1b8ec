#include "AppMain.h"

#include "app/AppScreens.h"
#include "app/LaunchSelector.h"
#include "app/RootView.h"
#include "platform/Platform.h"
#include "platform/linux/AfterFirstPaint.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/storage/LinuxKeyValueStore.h"
#include "platform/linux/storage/StoreLock.h"
#include "results/Environment.h"
#include "results/NetworkClient.h"
#include "results/ResultStore.h"
#include "ui/FileDialogs.h"
#include "ui/StartRefusal.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QThreadPool>
#include <cstdio>
#include <cstdlib>

namespace velk {

int runApp(int argc, char* argv[], std::function<void()> painted) {
    // The launch selector, read before QApplication removes Qt's own options from the arguments.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const std::optional<QString> selector = launchScreen(qEnvironmentVariable("VELK_SCREEN"), arguments);

    QApplication::setApplicationName(QStringLiteral("velk-diagnostics"));
    QApplication::setApplicationDisplayName(QStringLiteral("VELK Diagnostics"));
    QApplication app(argc, argv);
    applyAppStyle(app);

    // A second app on the same saved state would lose the other's results at its next save, and
    // one that cannot tell whether another runs does not start on it either.
    const StoreLock lock(LinuxKeyValueStore::defaultFilePath());
    switch (lock.outcome()) {
    case StoreLock::Outcome::acquired:
        break;
    case StoreLock::Outcome::heldElsewhere:
        tellRefusal(QStringLiteral("VELK Diagnostics is already running with these saved results."));
        return 1;
    case StoreLock::Outcome::unavailable:
        tellRefusal(QStringLiteral(
                        "VELK Diagnostics cannot lock its saved results (%1), so it does not start on them.")
                        .arg(lock.failure()));
        return 1;
    }

    Platform platform = makeLinuxPlatform();
    ResultStore store(platform);
    QtFileDialogs fileDialogs;
    AppRuns runs;
    const Environment env{store, platform, NetworkClient::shared(), fileDialogs, runs, makeAppScreen};

    RootView window(env, selector);
    window.setWindowTitle(QStringLiteral("VELK Diagnostics"));
    window.resize(390, 844);
    const AfterFirstPaint firstPaint(std::move(painted));
    window.show();
    const int code = app.exec();
    // Work stuck on the pool does not hold the exit.
    if (!QThreadPool::globalInstance()->waitForDone(int(poolDeadlineAtExit.count()))) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

} // namespace velk
