#pragma once

#include <QCoreApplication>
#include <cstdio>
#include <sys/resource.h>

namespace velk::bench {

// What a window started by bench/first-window says once it was first painted: "painted" and the
// milliseconds of processor time (every thread) the process used until then. Then it ends.
inline void reportPainted() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("painted %.1f\n", cpuMs);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace velk::bench
