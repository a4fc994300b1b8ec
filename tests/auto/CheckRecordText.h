#pragma once

#include "auto/CheckRecord.h"
#include "results/TestStatus.h"

#include <QtTest/QTest>

namespace velk {

// Lets QCOMPARE show a record that differs.
inline char* toString(const CheckRecord& check) {
    return ::QTest::toString(QStringLiteral("{%1, %2, \"%3\", \"%4\"}")
                                 .arg(check.testId)
                                 .arg(rawValue(check.status), check.value, check.observation));
}

} // namespace velk
