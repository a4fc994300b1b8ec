#pragma once

#include <QApplication>
#include <QtTest/QTest>

namespace velk::test {

// Runs the tests offscreen, with settings, caches and temporary files in a fresh directory of
// their own, so no test sees the operator's saved state or another test's files.
void prepareTestEnvironment();

// The directory of the shared test data (panic reports and the like).
QString sharedDataDirectory();

} // namespace velk::test

#define VELK_TEST_MAIN(TestObject)                                                                           \
    int main(int argc, char* argv[]) {                                                                       \
        velk::test::prepareTestEnvironment();                                                                \
        QApplication app(argc, argv);                                                                        \
        TestObject tc;                                                                                       \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
