#pragma once

#include <QApplication>
#include <QFileInfo>
#include <QtTest/QTest>

namespace velk::test {

// Runs the tests offscreen, with settings, caches and temporary files in a fresh directory of
// their own, so no test sees the operator's saved state or another test's files.
void prepareTestEnvironment();

// The directory of the shared test data (panic reports and the like).
QString sharedDataDirectory();

// Whether missing shared test data fails a test rather than skipping it: on CI (`CI` set), where
// a data folder that is not there must never pass unnoticed.
bool sharedDataRequired();

} // namespace velk::test

// Skips the current test when the shared data file or folder `path` is missing, or fails it on CI.
#define VELK_REQUIRE_SHARED_DATA(path)                                                                       \
    do {                                                                                                     \
        const QString velkDataPath = (path);                                                                 \
        if (!QFileInfo::exists(velkDataPath)) {                                                              \
            const QByteArray velkMessage = ("shared test data not found: " + velkDataPath).toLocal8Bit();    \
            if (velk::test::sharedDataRequired())                                                            \
                QFAIL(velkMessage.constData());                                                              \
            QSKIP(velkMessage.constData());                                                                  \
        }                                                                                                    \
    } while (false)

#define VELK_TEST_MAIN(TestObject)                                                                           \
    int main(int argc, char* argv[]) {                                                                       \
        velk::test::prepareTestEnvironment();                                                                \
        QApplication app(argc, argv);                                                                        \
        TestObject tc;                                                                                       \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
