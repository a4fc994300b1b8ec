// The app as it starts, for bench/first-window: once its window was first painted it prints
// "painted" and the processor time it used so far, and ends there.

#include "AppMain.h"
#include "FirstWindowReport.h"

int main(int argc, char* argv[]) {
    return velk::runApp(argc, argv, velk::bench::reportPainted);
}
