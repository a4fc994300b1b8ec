// The app, quit as soon as its window is up while a job on the global thread pool is stuck in a
// read that never returns: a FIFO nobody writes to (VELK_STUCK_FIFO), as a sysfs attribute whose
// driver stalls.

#include "AppMain.h"

#include <QCoreApplication>
#include <QtConcurrent>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    const QByteArray fifo = qgetenv("VELK_STUCK_FIFO");
    return velk::runApp(argc, argv, [fifo] {
        (void)QtConcurrent::run([fifo] {
            const int fd = ::open(fifo.constData(), O_RDONLY);
            if (fd >= 0)
                ::close(fd);
        });
        QCoreApplication::quit();
    });
}
