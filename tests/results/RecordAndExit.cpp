// Records test 4 in the store kept in the settings file given as argument, then ends the process at
// once, without any clean-up.
#include "platform/Platform.h"
#include "platform/linux/storage/LinuxKeyValueStore.h"
#include "platform/linux/storage/LinuxStorage.h"
#include "platform/linux/system/LinuxClock.h"
#include "platform/linux/system/LinuxSystemInfo.h"
#include "results/ResultStore.h"

#include <QCoreApplication>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    velk::Platform platform;
    platform.clock = std::make_unique<velk::LinuxClock>();
    platform.settings = std::make_unique<velk::LinuxKeyValueStore>(QString::fromLocal8Bit(argv[1]));
    platform.system = std::make_unique<velk::LinuxSystemInfo>();
    velk::ResultStore store(platform);
    store.record(4, velk::TestStatus::pass, QStringLiteral("96/96"), QStringLiteral("done in 12 s"),
                 velk::TestMethod::automated);
    ::_exit(0);
}
