#pragma once

#include "RunContext.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace velk {

class ResultStore;
struct Platform;

// The steps of the automatic run, in their order. The defaults are the app's checks; a test may
// put its own step in one place to watch the frame around it.
struct AutoRunSteps {
    using AsyncStep = std::function<QCoro::Task<>(const RunContext&)>;
    using Step = std::function<void(const RunContext&)>;

    AsyncStep deviceChecks;      // steps 1 to 10
    AsyncStep storageSpeedCheck; // step 11
    AsyncStep memoryCheck;       // step 12
    AsyncStep networkChecks;     // steps 13 to 16
    AsyncStep bluetoothCheck;    // step 17
    Step versionCheck;           // step 18
    Step jailbreakCheck;         // step 19
    Step nfcCheck;               // step 20
    AsyncStep locationCheck;     // step 21
    AsyncStep biometricCheck;    // step 22

    // The app's own checks.
    static AutoRunSteps standard();
};

// Whether test 39 or test 40 holds a result the operator confirmed; the run then leaves both alone.
bool biometricResultsProtected(const ResultStore& store);

// Performs every check the app can make without the operator's hands, in one fixed sequence, and
// records one automated result per test into the store, publishing progress sentences as it goes.
//
// A run is never cancelled: it holds its runner until it ends, so the screen that started it may
// close meanwhile. The runner is therefore only ever owned through a shared pointer (`create`).
class AutoRunner final : public QObject, public std::enable_shared_from_this<AutoRunner> {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QStringList lines READ lines NOTIFY linesChanged)

    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<AutoRunner> create(Platform& platform,
                                              AutoRunSteps steps = AutoRunSteps::standard());
    AutoRunner(Key, Platform& platform, AutoRunSteps steps);

    // A run is in progress.
    bool running() const { return m_running; }
    // The progress sentences of the current (or last) run, in the order they were added.
    const QStringList& lines() const { return m_lines; }

    // Runs the whole sequence into `store` and returns when it has ended; returns at once, changing
    // nothing, when a run is already in progress. The store must outlive the run.
    QCoro::Task<> runAll(ResultStore& store);

signals:
    void runningChanged();
    // A sentence was added, or the list was emptied at the start of a run.
    void linesChanged();

private:
    void setRunning(bool running);
    void addLine(const QString& line);

    Platform& m_platform;
    AutoRunSteps m_steps;
    bool m_running = false;
    QStringList m_lines;
};

} // namespace velk
