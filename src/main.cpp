#include "platform/Platform.h"
#include "platform/linux/LinuxPlatform.h"
#include "results/ResultStore.h"
#include "ui/NavigationStack.h"
#include "ui/Page.h"
#include "ui/Theme.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication::setApplicationName(QStringLiteral("velk-diagnostics"));
    QApplication::setApplicationDisplayName(QStringLiteral("VELK Diagnostics"));
    QApplication app(argc, argv);
    velk::applyAppStyle(app);

    velk::Platform platform = velk::makeLinuxPlatform();
    velk::ResultStore store(platform);

    auto* home = new velk::Page;
    home->setTitle(QStringLiteral("VELK Diagnostics"));
    velk::NavigationStack window(home);
    window.setWindowTitle(QStringLiteral("VELK Diagnostics"));
    window.resize(390, 844);
    window.show();
    return app.exec();
}
