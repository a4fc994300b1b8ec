#pragma once

#include "CheckRecord.h"
#include "RunContext.h"
#include "platform/Battery.h"
#include "platform/Storage.h"
#include "platform/SystemInfo.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSizeF>
#include <QStringList>
#include <optional>

namespace velk {

// Steps 1 to 10 of the automatic run: identity, memory and storage, the screen, the battery, the
// temperature and charging. Each step reads the platform and hands its readings to one of the
// decision functions below, which say what is recorded.

// "nominal", "fair", "serious", "critical", indexed by the thermal state.
const QStringList& thermalNames();
// The name of `state`; a state beyond the last takes the last name.
QString thermalName(ThermalState state);
// Serious and critical count as too hot.
bool isTooHot(ThermalState state);

// Charging and full both count as charging: the phone is on external power.
bool isCharging(BatteryState state);

// One battery reading of the charging-stability test.
struct ChargeSample {
    bool charging = false;
    float level = 0; // 0 to 1; negative when the platform reports none

    friend bool operator==(const ChargeSample&, const ChargeSample&) = default;
};

// Storage sizes in gigabytes of 10^9 bytes; a missing value (or a failed query) counts as 0.
struct StorageSizes {
    double totalGB = 0;
    double freeGB = 0;
};
StorageSizes storageSizes(const std::optional<VolumeCapacity>& volume);

// Step 1, test 54.
CheckRecord identityRecord(const QString& model, const QString& machineIdentifier, const QString& systemName,
                           const QString& systemVersion);
// Step 2, test 51. Memory in gigabytes of 2^30 bytes.
CheckRecord memoryAndStorageRecord(quint64 physicalMemoryBytes, double totalStorageGB);
// Step 3, test 52: passes with a written probe file and at least 1.0 GB free.
CheckRecord writeProbeRecord(bool probeWritten, double freeGB);
// Step 4, test 64: 59 frames per second and more pass.
CheckRecord refreshRateRecord(int maximumFramesPerSecond);
// Step 5, test 65.
CheckRecord resolutionRecord(QSizeF nativeBounds, double nativeScale);
// Step 6, test 23. A negative level is a level the system does not report.
CheckRecord batteryLevelRecord(float level, bool charging);
// Step 7, tests 24, 67 and 79: what the system never tells an app.
QList<CheckRecord> unreportedBatteryRecords();
// Step 8, test 25; inconclusive when the platform reports no temperature (no state).
CheckRecord thermalRecord(std::optional<ThermalState> state);
// Step 9, tests 26 and 27.
QList<CheckRecord> chargingRecords(bool charging);
// Step 10, test 80. Without charging no samples are taken; with it, the five samples decide,
// together with the thermal state of step 8. An unplugged sample or heat fails it on what was
// measured; otherwise a sample without a level, or no thermal state, leaves it inconclusive.
CheckRecord chargingStabilityRecord(bool charging, std::optional<ThermalState> thermal,
                                    const QList<ChargeSample>& samples);

// Writes the 1 KiB probe file "velk-probe.bin" into `directory` and removes it again; says whether
// the write worked.
bool writeProbeFile(const QString& directory);

// Steps 1 to 10 in order, with their waits (0.4 s after step 5; 5 x 2 s in step 10 when charging)
// and their progress sentences, the last being "Storage write/read test (64 MB)…".
QCoro::Task<> runDeviceChecks(const RunContext& context);

} // namespace velk
