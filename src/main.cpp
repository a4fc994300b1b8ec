#include "app/AppScreens.h"
#include "app/LaunchSelector.h"
#include "app/RootView.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxPlatform.h"
#include "results/Environment.h"
#include "results/NetworkClient.h"
#include "results/ResultStore.h"
#include "ui/FileDialogs.h"
#include "ui/Theme.h"

#include <QApplication>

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
