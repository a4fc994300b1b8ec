#pragma once

#include "CheckRecord.h"
#include "RunContext.h"
#include "platform/Biometrics.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace velk {

class FileSystem;

// Test 68 from the system version text: 17 or later passes, 15 and 16 are inconclusive, older or
// unreadable fails.
CheckRecord versionRecord(const QString& systemVersion);

// The paths whose presence betrays a jailbroken system, in the order they are looked for.
const QStringList& jailbreakTracePaths();
// Where the probe tries to write outside the app's sandbox.
inline const QString jailbreakProbePath = QStringLiteral("/private/velk_jb_probe.txt");
// The trace paths that exist, in list order.
QStringList findJailbreakTraces(const FileSystem& fileSystem);
// Whether the app can write outside its sandbox: creates the probe file afresh and removes it
// again (a failed removal is ignored). Whatever already stands at the probe path is left alone
// and proves nothing.
bool probeSandboxWrite(FileSystem& fileSystem);
// Test 57 from the traces found and the probe's outcome.
CheckRecord jailbreakRecord(const QStringList& foundPaths, bool probeWritten);

// Test 45: reading available; else an NFC chip by the model number (over 8); else none.
CheckRecord nfcRecord(bool readingAvailable, std::optional<qint64> modelNumber);

// Tests 39 and 40, the detected kind first; `ready` when the context can evaluate. Hardware the
// platform could not read (`problem`) is inconclusive, never absent: the detected kind's test,
// or both when the kind is not known, with an observation that says why.
QList<CheckRecord> biometricRecords(BiometryType type, bool ready,
                                    BiometricProblem problem = BiometricProblem::none);

// Step 18 of the automatic run: the system version (test 68).
void runVersionCheck(const RunContext& context);
// Step 19: traces of a jailbroken system (test 57).
void runJailbreakCheck(const RunContext& context);
// Step 20: NFC reading (test 45).
void runNfcCheck(const RunContext& context);
// Step 22: biometric hardware (tests 39 and 40). The run calls it only when neither test holds a
// result the operator confirmed, and adds "Biometric hardware read" after it in either case.
QCoro::Task<> runBiometricCheck(const RunContext& context);

} // namespace velk
