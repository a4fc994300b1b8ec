#pragma once

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

// A property of a fuzz target: when it fails, the input is reported as a crash.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "property failed at %s:%d: %s\n", __FILE__, __LINE__, #condition);          \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

// Qt's warnings about the malformed input it is fed say nothing here and slow every run down.
inline void silenceQtMessages() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}
