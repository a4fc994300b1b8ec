#include "platform/Platform.h"
#include "platform/linux/LinuxPlatform.h"
#include "results/ResultStore.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication::setApplicationName(QStringLiteral("velk-diagnostics"));
    QApplication::setApplicationDisplayName(QStringLiteral("VELK Diagnostics"));
    QApplication app(argc, argv);

    velk::Platform platform = velk::makeLinuxPlatform();
    velk::ResultStore store(platform);

    QWidget window;
    window.setWindowTitle(QStringLiteral("VELK Diagnostics"));
    auto* layout = new QVBoxLayout(&window);
    auto* title = new QLabel(QStringLiteral("VELK Diagnostics"));
    QFont font = title->font();
    font.setPointSize(34);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addStretch();
    window.resize(390, 844);
    window.show();
    return app.exec();
}
