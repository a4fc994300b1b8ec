/*
 * Hands the command line to velk::runApp and returns its exit code.
 */
#include "AppMain.h"

int main(int argc, char* argv[]) {
    return velk::runApp(argc, argv);
}
