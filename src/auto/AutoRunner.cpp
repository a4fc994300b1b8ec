#include "AutoRunner.h"

#include "DeviceChecks.h"
#include "NetworkChecks.h"
#include "RadioChecks.h"
#include "SecurityChecks.h"
#include "StorageChecks.h"
#include "results/ResultStore.h"

namespace velk {

AutoRunSteps AutoRunSteps::standard() {
    return {
        .deviceChecks = runDeviceChecks,
        .storageSpeedCheck = runStorageSpeedCheck,
        .memoryCheck = runMemoryCheck,
        .networkChecks = runNetworkChecks,
        .bluetoothCheck = runBluetoothCheck,
        .versionCheck = runVersionCheck,
        .jailbreakCheck = runJailbreakCheck,
        .nfcCheck = runNfcCheck,
        .locationCheck = runLocationCheck,
        .biometricCheck = runBiometricCheck,
    };
}

bool biometricResultsProtected(const ResultStore& store) {
    for (const qint64 testId : {39, 40}) {
        const std::optional<TestResult> result = store.result(testId);
        if (result && result->method == TestMethod::operatorConfirmed)
            return true;
    }
    return false;
}

std::shared_ptr<AutoRunner> AutoRunner::create(Platform& platform, AutoRunSteps steps) {
    return std::make_shared<AutoRunner>(Key(), platform, std::move(steps));
}

AutoRunner::AutoRunner(Key, Platform& platform, AutoRunSteps steps)
    : m_platform(platform)
    , m_steps(std::move(steps)) {}

// Progress sentences: the device checks add their own four (after steps 3, 5 and 10, the last
// announcing the storage test); every sentence after a later step, and the last one, is added here.
QCoro::Task<> AutoRunner::runAll(ResultStore& store) {
    if (m_running)
        co_return;
    // Keeps the runner alive until the run has ended, whoever else lets it go meanwhile.
    const std::shared_ptr<AutoRunner> self = shared_from_this();

    setRunning(true);
    m_lines.clear();
    emit linesChanged();

    const RunContext context{store, m_platform, [this](const QString& line) { addLine(line); }};

    co_await m_steps.deviceChecks(context);
    co_await m_steps.storageSpeedCheck(context);
    addLine(QStringLiteral("RAM pattern test (256 MB)…"));
    co_await m_steps.memoryCheck(context);
    co_await m_steps.networkChecks(context);
    addLine(QStringLiteral("Wi-Fi and cellular read"));
    co_await m_steps.bluetoothCheck(context);
    addLine(QStringLiteral("Bluetooth read"));
    m_steps.versionCheck(context);
    m_steps.jailbreakCheck(context);
    m_steps.nfcCheck(context);
    co_await m_steps.locationCheck(context);
    addLine(QStringLiteral("GPS read"));
    // A verdict the operator confirmed on tests 39 or 40 outranks the hardware reading.
    if (!biometricResultsProtected(store))
        co_await m_steps.biometricCheck(context);
    addLine(QStringLiteral("Biometric hardware read"));

    addLine(QStringLiteral("Done. Now do the hands-on tests, then open the Report."));
    setRunning(false);
}

void AutoRunner::setRunning(bool running) {
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged();
}

void AutoRunner::addLine(const QString& line) {
    m_lines.append(line);
    emit linesChanged();
}

} // namespace velk
