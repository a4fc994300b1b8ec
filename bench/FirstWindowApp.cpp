// The app as it starts, for bench/first-window: prints "painted" once its window was first painted
// and ends there.

#include "AppMain.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    return velk::runApp(argc, argv, [] {
        std::puts("painted");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}
