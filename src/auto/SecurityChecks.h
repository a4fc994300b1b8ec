#pragma once

#include "RunContext.h"

namespace velk {

// Step 18 of the automatic run: the system version (test 68).
void runVersionCheck(const RunContext& context);
// Step 19: traces of a jailbroken system (test 57).
void runJailbreakCheck(const RunContext& context);
// Step 20: NFC reading (test 45).
void runNfcCheck(const RunContext& context);
// Step 22: biometric hardware (tests 39 and 40). The run calls it only when neither test holds a
// result the operator confirmed, and adds "Biometric hardware read" after it in either case.
void runBiometricCheck(const RunContext& context);

} // namespace velk
