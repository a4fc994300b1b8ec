/*
 * Turns platform readings into verdicts for steps 1 to 10: small decision functions map readings
 * to CheckRecords, and runDeviceChecks reads the platform in order, passes each reading to its
 * function and records the result through the run context. Readings are shared between steps: the
 * storage sizes serve steps 2 and 3, the charging flag steps 6, 9 and 10, and the thermal state
 * steps 8 and 10. The only waits are the pause after enabling battery monitoring and the charging
 * samples, both taken through the context's sleep.
 */
#include "DeviceChecks.h"

#include "platform/Platform.h"
#include "platform/Screen.h"
#include "results/NumberText.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace velk {

namespace {

const QString readFromOs = QStringLiteral("read from the OS");
const QString noTemperature = QStringLiteral("the platform reports no temperature");

// A size or scale as a whole number, its fraction dropped.
qint64 whole(double value) {
    // Non-finite input gives 0; otherwise the fraction is cut toward zero, so 2532.9 gives 2532
    // and a scale of 3.0 gives 3.
    return std::isfinite(value) ? qint64(std::trunc(value)) : 0;
}

} // namespace

const QStringList& thermalNames() {
    static const QStringList names{QStringLiteral("nominal"), QStringLiteral("fair"),
                                   QStringLiteral("serious"), QStringLiteral("critical")};
    return names;
}

QString thermalName(ThermalState state) {
    const QStringList& names = thermalNames();
    // Clamps both ends: a value below 0 reads as nominal and one past critical reads as critical.
    const qsizetype index = std::clamp<qsizetype>(qsizetype(state), 0, names.size() - 1);
    return names.at(index);
}

bool isTooHot(ThermalState state) {
    // The last clause makes any unnamed state beyond critical count as too hot as well.
    return state == ThermalState::serious || state == ThermalState::critical ||
           int(state) > int(ThermalState::critical);
}

bool isCharging(BatteryState state) {
    return state == BatteryState::charging || state == BatteryState::full;
}

StorageSizes storageSizes(const std::optional<VolumeCapacity>& volume) {
    if (!volume)
        return {};
    // A missing total or free value becomes 0 on its own: 256000000000 total bytes with no free
    // value give 256.0 and 0.0.
    return {double(volume->totalCapacity.value_or(0)) / 1e9,
            double(volume->availableCapacityForImportantUsage.value_or(0)) / 1e9};
}

CheckRecord identityRecord(const QString& model, const QString& machineIdentifier, const QString& systemName,
                           const QString& systemVersion) {
    const QString value = model + QLatin1Char(' ') + machineIdentifier + QStringLiteral(", ") + systemName +
                          QLatin1Char(' ') + systemVersion;
    return {54, TestStatus::pass, value, readFromOs};
}

CheckRecord memoryAndStorageRecord(quint64 physicalMemoryBytes, double totalStorageGB) {
    // Memory uses 2^30-byte gigabytes while storage arrives in 10^9-byte ones: 6442450944 bytes of
    // RAM give a ramGB of 6.0.
    const double ramGB = double(physicalMemoryBytes) / 1073741824.0;
    const QString value = fixedText(ramGB, 1) + QStringLiteral(" GB RAM, ") + fixedText(totalStorageGB, 0) +
                          QStringLiteral(" GB storage");
    return {51, TestStatus::pass, value, readFromOs};
}

CheckRecord writeProbeRecord(bool probeWritten, double freeGB) {
    // Both conditions must hold, but the observation speaks only of the probe, so 0.8 GB free with
    // a written probe fails while saying the write test was ok.
    const bool ok = probeWritten && freeGB >= 1.0;
    return {52, ok ? TestStatus::pass : TestStatus::fail, fixedText(freeGB, 1) + QStringLiteral(" GB free"),
            probeWritten ? QStringLiteral("write test ok") : QStringLiteral("could not write a test file")};
}

CheckRecord refreshRateRecord(int maximumFramesPerSecond) {
    // The cut lies at 59: 60 Hz and 120 Hz pass, 58 Hz fails.
    return {64, maximumFramesPerSecond < 59 ? TestStatus::fail : TestStatus::pass,
            QString::number(maximumFramesPerSecond) + QStringLiteral(" Hz max"),
            QStringLiteral("highest refresh rate this screen supports")};
}

CheckRecord resolutionRecord(QSizeF nativeBounds, double nativeScale) {
    const QString value = QString::number(whole(nativeBounds.width())) + QLatin1Char('x') +
                          QString::number(whole(nativeBounds.height())) + QStringLiteral(" px, @") +
                          QString::number(whole(nativeScale)) + QLatin1Char('x');
    return {65, TestStatus::pass, value, readFromOs};
}

CheckRecord batteryLevelRecord(float level, bool charging) {
    // Written as a negated comparison so that a NaN level is treated like a negative one and comes
    // out inconclusive.
    if (!(level >= 0.0f))
        return {23, TestStatus::inconclusive, QString(),
                QStringLiteral("battery level not reported (simulator or monitoring blocked)")};
    const float percentage = level * 100.0f;
    // The cast drops the fraction: a level of 0.876 gives 87.6 and shows as 87%.
    QString value = QString::number(qint64(percentage)) + QLatin1Char('%');
    if (charging)
        value += QStringLiteral(" (charging)");
    return {23, TestStatus::pass, value, readFromOs};
}

QList<CheckRecord> unreportedBatteryRecords() {
    return {
        {24, TestStatus::inconclusive, QString(),
         QStringLiteral(
             "iOS does not give apps the battery health %: read Settings > Battery > Battery Health, or "
             "the PC over USB")},
        {67, TestStatus::inconclusive, QString(),
         QStringLiteral("iOS does not give apps the cycle count: the PC reads it over USB")},
        {79, TestStatus::inconclusive, QString(),
         QStringLiteral("iOS does not give apps the maximum capacity: the PC reads it over USB")},
    };
}

CheckRecord thermalRecord(std::optional<ThermalState> state) {
    if (!state)
        return {25, TestStatus::inconclusive, QString(), noTemperature};
    return {25, isTooHot(*state) ? TestStatus::fail : TestStatus::pass,
            QStringLiteral("thermal state: ") + thermalName(*state),
            QStringLiteral("iOS exposes thermal state only, not °C or mV")};
}

QList<CheckRecord> chargingRecords(bool charging) {
    // Not charging leaves test 26 inconclusive rather than failed, with advice to plug in; test 27
    // is inconclusive either way.
    const CheckRecord power = charging
                                  ? CheckRecord{26, TestStatus::pass, QStringLiteral("charging"),
                                                QStringLiteral("cable or wireless: iOS cannot tell which")}
                                  : CheckRecord{26, TestStatus::inconclusive, QString(),
                                                QStringLiteral("plug in a charger and run again")};
    const CheckRecord usbData{
        27, TestStatus::inconclusive, QString(),
        QStringLiteral("USB data is proven by the PC seeing this phone: not testable from inside the app")};
    return {power, usbData};
}

CheckRecord chargingStabilityRecord(bool charging, std::optional<ThermalState> thermal,
                                    const QList<ChargeSample>& samples) {
    if (!charging)
        return {80, TestStatus::inconclusive, QString(),
                QStringLiteral("not charging: plug in a charger and run again")};
    const QString value = QStringLiteral("5 samples over 10 s");
    // all_of is true for an empty list, so with no samples the levels count as known.
    const bool levelsKnown = std::all_of(samples.begin(), samples.end(),
                                         [](const ChargeSample& sample) { return sample.level >= 0.0f; });
    // Single precision throughout, as the battery reports its level.
    const bool dropped =
        levelsKnown && !samples.isEmpty() && samples.last().level < samples.first().level + -0.005f;
    // A single sample taken without external power is enough to count as unplugged.
    const bool unplugged = std::any_of(samples.begin(), samples.end(),
                                       [](const ChargeSample& sample) { return !sample.charging; });
    // Failures are checked first, so a measured problem wins over missing data: a drop from 0.80
    // to 0.79, below 0.795, fails even when the thermal state is unknown.
    if ((thermal && isTooHot(*thermal)) || dropped || unplugged)
        return {80, TestStatus::fail, value, QString()};
    // Reached only without heat, drop or unplugging; an unknown level is then reported ahead of an
    // unknown thermal state.
    if (!levelsKnown)
        return {80, TestStatus::inconclusive, value, QStringLiteral("the platform reports no battery level")};
    if (!thermal)
        return {80, TestStatus::inconclusive, value, noTemperature};
    return {80, TestStatus::pass, value, QString()};
}

bool writeProbeFile(const QString& directory) {
    const QString path = QDir(directory).filePath(QStringLiteral("velk-probe.bin"));
    // Replaces an earlier probe; the new file is created afresh, never through a link left there.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray block(1024, char(0xA5));
    // Each check folds into written, so a short write, a failed flush or an error raised by close
    // all give false.
    bool written = file.write(block) == block.size();
    written = file.flush() && written;
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    // The probe is removed whether or not the write worked; a failed open returns earlier, having
    // made nothing.
    QFile::remove(path);
    return written;
}

QCoro::Task<> runDeviceChecks(const RunContext& context) {
    Platform& platform = context.platform;
    // The system and battery objects are dereferenced without a check, so the platform must supply
    // both.
    const SystemInfo& system = *platform.system;
    Battery& battery = *platform.battery;

    // Step 1: identity.
    recordCheck(context, identityRecord(system.model(), system.machineIdentifier(), system.systemName(),
                                        system.systemVersion()));

    // Step 2: memory and storage sizes.
    const StorageSizes sizes = storageSizes(platform.storage->homeVolumeCapacity());
    recordCheck(context, memoryAndStorageRecord(system.physicalMemory(), sizes.totalGB));

    // Step 3: a file can be written, and there is room.
    const std::optional<QString> temporaryDirectory = platform.storage->temporaryDirectory();
    // Without a temporary directory no probe is tried, which counts as a failed write and fails
    // test 52.
    const bool probeWritten = temporaryDirectory && writeProbeFile(*temporaryDirectory);
    recordCheck(context, writeProbeRecord(probeWritten, sizes.freeGB));
    context.addLine(QStringLiteral("Identity, RAM and storage read"));

    // Steps 4 and 5: the screen.
    recordCheck(context, refreshRateRecord(platform.screen->maximumFramesPerSecond()));
    recordCheck(context, resolutionRecord(platform.screen->nativeBounds(), platform.screen->nativeScale()));
    context.addLine(QStringLiteral("Display refresh rate and resolution read"));

    // The battery reports only while monitoring is on; it stays on after the run.
    battery.setMonitoringEnabled(true);
    // The pause gives the battery time to report after monitoring is switched on, before steps 6
    // to 10 read it.
    co_await context.sleep(400ms);

    // Step 6: battery level; the charging flag serves steps 9 and 10 too.
    const bool charging = isCharging(battery.state());
    recordCheck(context, batteryLevelRecord(battery.level(), charging));

    // Step 7: what the system does not tell.
    for (const CheckRecord& check : unreportedBatteryRecords())
        recordCheck(context, check);

    // Step 8: temperature; step 10 judges by this reading too.
    const std::optional<ThermalState> thermal = system.thermalState();
    recordCheck(context, thermalRecord(thermal));

    // Step 9: charging and USB data.
    for (const CheckRecord& check : chargingRecords(charging))
        recordCheck(context, check);

    // Step 10: five samples 2 s apart while charging.
    QList<ChargeSample> samples;
    if (charging) {
        // Sleeps after every sample including the fifth, so the loop spans 10 s with readings at
        // 0, 2, 4, 6 and 8 s.
        for (int i = 0; i < 5; ++i) {
            samples.append({isCharging(battery.state()), battery.level()});
            co_await context.sleep(2s);
        }
    }
    recordCheck(context, chargingStabilityRecord(charging, thermal, samples));
    context.addLine(QStringLiteral("Battery and charging read"));
    // Announces the storage speed test that follows as step 11.
    context.addLine(QStringLiteral("Storage write/read test (64 MB)…"));
}

} // namespace velk
