/*
 * Derives the security and sensor verdicts of the automatic run. Pure functions turn a system
 * version, found trace paths and a write probe, NFC availability with a model number, and a
 * biometric reading into check records. The run functions read those inputs from the platform and
 * pass each record to recordCheck. The file-system helpers only look at and create paths through
 * the FileSystem interface, so the verdict functions never touch the platform. Only the biometric
 * step is a coroutine, because the context's answer has to be awaited before the hardware kind can
 * be read.
 */
#include "SecurityChecks.h"

#include "ModelNumber.h"
#include "platform/FileSystem.h"
#include "platform/Nfc.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "results/NumberText.h"

namespace velk {

CheckRecord versionRecord(const QString& systemVersion) {
    // Only the text before the first dot matters: "17.4.1" gives 17 and passes, and "16.7" gives
    // 16 and is inconclusive. Empty pieces are dropped before the first one is taken.
    const QStringList pieces = systemVersion.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const std::optional<qint64> major = decimalInteger(pieces.value(0));
    TestStatus status = TestStatus::fail;
    if (major && *major >= 17)
        status = TestStatus::pass;
    else if (major && *major >= 15)
        status = TestStatus::inconclusive;
    // Inconclusive and failing versions share the same advice, and the value always repeats the
    // whole version text.
    const QString observation =
        status == TestStatus::pass
            ? QStringLiteral("recent iOS: security patches current")
            : QStringLiteral("old iOS: updates may be missing, check Settings > General > Software Update");
    return {68, status, QStringLiteral("iOS ") + systemVersion, observation};
}

const QStringList& jailbreakTracePaths() {
    // Built once on first use and shared; findJailbreakTraces walks it in this order.
    static const QStringList paths{
        QStringLiteral("/Applications/Cydia.app"),
        QStringLiteral("/Library/MobileSubstrate/MobileSubstrate.dylib"),
        QStringLiteral("/bin/bash"),
        QStringLiteral("/usr/sbin/sshd"),
        QStringLiteral("/etc/apt"),
        QStringLiteral("/private/var/lib/apt/"),
        QStringLiteral("/var/jb"),
        QStringLiteral("/Applications/Sileo.app"),
    };
    return paths;
}

QStringList findJailbreakTraces(const FileSystem& fileSystem) {
    QStringList found;
    for (const QString& path : jailbreakTracePaths()) {
        if (fileSystem.fileExists(path))
            found.append(path);
    }
    return found;
}

bool probeSandboxWrite(FileSystem& fileSystem) {
    // Only a file this probe created counts, and only that file is removed.
    if (!fileSystem.createNewFile(jailbreakProbePath, QByteArrayLiteral("x")))
        return false;
    fileSystem.removeFile(jailbreakProbePath);
    return true;
}

CheckRecord jailbreakRecord(const QStringList& foundPaths, bool probeWritten) {
    // Trace paths come first and the probe's finding last, so two traces plus a written probe read
    // "/bin/bash, /etc/apt, can write outside the app sandbox".
    QStringList findings = foundPaths;
    if (probeWritten)
        findings.append(QStringLiteral("can write outside the app sandbox"));
    if (findings.isEmpty())
        return {57, TestStatus::pass, QStringLiteral("no jailbreak traces"), QString()};
    return {57, TestStatus::fail, QStringLiteral("jailbreak traces"), findings.join(QStringLiteral(", "))};
}

CheckRecord nfcRecord(bool readingAvailable, std::optional<qint64> modelNumber) {
    if (readingAvailable)
        return {45, TestStatus::pass, QStringLiteral("NFC reader available"), QString()};
    // A model number of 9 or more counts as having the chip; 8 or below, or no number at all,
    // gives not applicable.
    if (modelNumber && *modelNumber > 8)
        return {45, TestStatus::inconclusive, QStringLiteral("chip present by model"),
                QStringLiteral("this app cannot power the NFC chip (needs an Apple permission): test it with "
                               "Apple Pay / a tap on an NFC tag")};
    return {45, TestStatus::na, QString(), QStringLiteral("no NFC on this model")};
}

namespace {

std::optional<QString> unreadObservation(BiometricProblem problem) {
    switch (problem) {
    case BiometricProblem::serviceNotAnswering:
        return QStringLiteral("the fingerprint service did not answer");
    case BiometricProblem::accessRefused:
        return QStringLiteral("access to the fingerprint reader was refused");
    case BiometricProblem::none:
        break;
    }
    return std::nullopt;
}

} // namespace

QList<CheckRecord> biometricRecords(BiometryType type, bool ready, BiometricProblem problem) {
    // A reported problem matters only when the context is not ready; a ready context ignores it.
    const std::optional<QString> unread = ready ? std::nullopt : unreadObservation(problem);
    const QString notSetUp =
        ready ? QString() : unread.value_or(QStringLiteral("not set up: enrol in Settings"));
    // The detected kind's test passes even when biometrics are not set up, with the enrol advice
    // as its observation; only an unreadable problem makes it inconclusive. For example, Touch ID
    // that is not ready with access refused gives test 39 inconclusive, "Touch ID present", and
    // the refusal sentence.
    const TestStatus detected = unread ? TestStatus::inconclusive : TestStatus::pass;
    switch (type) {
    case BiometryType::touchID:
        return {{39, detected, ready ? QStringLiteral("Touch ID ready") : QStringLiteral("Touch ID present"),
                 notSetUp},
                {40, TestStatus::na, QString(), QStringLiteral("this model has Touch ID, not Face ID")}};
    case BiometryType::faceID:
        return {{40, detected, ready ? QStringLiteral("Face ID ready") : QStringLiteral("Face ID present"),
                 notSetUp},
                {39, TestStatus::na, QString(), QStringLiteral("this model has Face ID, not Touch ID")}};
    case BiometryType::none:
        break;
    }
    // With no kind reported, a problem makes both tests inconclusive rather than absent.
    if (unread)
        return {{39, TestStatus::inconclusive, QString(), *unread},
                {40, TestStatus::inconclusive, QString(), *unread}};
    const QString none = QStringLiteral("no biometric hardware reported");
    return {{39, TestStatus::na, QString(), none}, {40, TestStatus::na, QString(), none}};
}

void runVersionCheck(const RunContext& context) {
    recordCheck(context, versionRecord(context.platform.system->systemVersion()));
}

void runJailbreakCheck(const RunContext& context) {
    FileSystem& fileSystem = *context.platform.fileSystem;
    // The traces are looked for before the probe writes its file.
    const QStringList found = findJailbreakTraces(fileSystem);
    recordCheck(context, jailbreakRecord(found, probeSandboxWrite(fileSystem)));
}

void runNfcCheck(const RunContext& context) {
    const bool available = context.platform.nfc->readingAvailable();
    recordCheck(context, nfcRecord(available, modelNumber(context.platform.system->machineIdentifier())));
}

QCoro::Task<> runBiometricCheck(const RunContext& context) {
    // The kind of hardware is known only once the context has been asked whether it can evaluate.
    const std::unique_ptr<BiometricContext> biometrics = context.platform.biometrics->makeContext();
    const bool ready = co_await biometrics->canEvaluateBiometrics();
    for (const CheckRecord& check :
         biometricRecords(biometrics->biometryType(), ready, biometrics->problem()))
        recordCheck(context, check);
}

} // namespace velk
