#include "SecurityChecks.h"

namespace velk {

void runVersionCheck(const RunContext& context) {
    // Step 18, the system version check, comes later.
    Q_UNUSED(context);
}

void runJailbreakCheck(const RunContext& context) {
    // Step 19, the jailbreak check, comes later.
    Q_UNUSED(context);
}

void runNfcCheck(const RunContext& context) {
    // Step 20, the NFC check, comes later.
    Q_UNUSED(context);
}

void runBiometricCheck(const RunContext& context) {
    // Step 22, the biometric hardware check, comes later.
    Q_UNUSED(context);
}

} // namespace velk
