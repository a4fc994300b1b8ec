#include "app/AppScreens.h"
#include "app/LaunchSelector.h"
#include "app/RootView.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxKeyValueStore.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/StoreLock.h"
#include "results/Environment.h"
#include "results/NetworkClient.h"
#include "results/ResultStore.h"
#include "ui/FileDialogs.h"
#include "ui/Theme.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    // The launch selector, read before QApplication removes Qt's own options from the arguments.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const std::optional<QString> selector =
        velk::launchScreen(qEnvironmentVariable("VELK_SCREEN"), arguments);

    QApplication::setApplicationName(QStringLiteral("velk-diagnostics"));
    QApplication::setApplicationDisplayName(QStringLiteral("VELK Diagnostics"));
    QApplication app(argc, argv);
    velk::applyAppStyle(app);

    // A second app on the same saved state would lose the other's results at its next save, and
    // one that cannot tell whether another runs does not start on it either.
    const velk::StoreLock lock(velk::LinuxKeyValueStore::defaultFilePath());
    switch (lock.outcome()) {
    case velk::StoreLock::Outcome::acquired:
        break;
    case velk::StoreLock::Outcome::heldElsewhere:
        std::fputs("VELK Diagnostics is already running with these saved results.\n", stderr);
        return 1;
    case velk::StoreLock::Outcome::unavailable:
        std::fputs(("VELK Diagnostics cannot lock its saved results (" + lock.failure().toLocal8Bit() +
                    "), so it does not start on them.\n")
                       .constData(),
                   stderr);
        return 1;
    }

    velk::Platform platform = velk::makeLinuxPlatform();
    velk::ResultStore store(platform);
    velk::QtFileDialogs fileDialogs;
    velk::AppRuns runs;
    const velk::Environment env{store,       platform, velk::NetworkClient::shared(),
                                fileDialogs, runs,     velk::makeAppScreen};

    velk::RootView window(env, selector);
    window.setWindowTitle(QStringLiteral("VELK Diagnostics"));
    window.resize(390, 844);
    window.show();
    return app.exec();
}
