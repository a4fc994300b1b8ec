#pragma once

#include "TestStatus.h"

#include <QString>

namespace velk {

// One stored verdict of one test. Only the result store makes these; it stamps `ts`.
struct TestResult {
    qint64 testId = 0;
    TestStatus status = TestStatus::pass;
    QString value;
    QString observation;
    TestMethod method = TestMethod::operatorConfirmed;
    qint64 ts = 0; // milliseconds since 1970

    friend bool operator==(const TestResult&, const TestResult&) = default;
};

// One recorded cosmetic defect.
struct CosmeticItem {
    QString panel;
    QString category;
    QString severity;
    QString note;

    friend bool operator==(const CosmeticItem&, const CosmeticItem&) = default;
};

} // namespace velk
