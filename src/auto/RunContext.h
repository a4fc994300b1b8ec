#pragma once

#include "results/TestStatus.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>

namespace velk {

class ResultStore;
struct Platform;

// What one step of the automatic run works with: the store it records into, the platform it
// reads, and the progress list of the run.
struct RunContext {
    ResultStore& store;
    Platform& platform;
    // Appends one progress sentence to the run's list.
    std::function<void(const QString&)> addLine;

    // Records a verdict of the run; every result of the run is `automated`.
    void record(qint64 testId, TestStatus status, const QString& value, const QString& observation) const;

    // A wait of the run. A sleep that ends early is taken as if the time had passed.
    QCoro::Task<> sleep(std::chrono::milliseconds duration) const;
};

} // namespace velk
