/*
 * Runs steps 13 to 16 from two readings: a network path taken after a short wait on a monitor, and
 * one telephony reading shared by the three cellular steps. Step 14 hands its SIM count and the
 * platform's embedded-SIM flag to step 15 through SimServices; the other helpers only record. Each
 * step records a verdict for every one of its tests on every path, whether pass, fail,
 * inconclusive or not applicable, so a missing radio never leaves one of these tests without a
 * result.
 */
#include "NetworkChecks.h"

#include "ModelNumber.h"
#include "RunContext.h"
#include "platform/NetworkPath.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "platform/Telephony.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace velk {

namespace {

qsizetype entryCount(const std::optional<ServiceMap>& map) {
    // A map the platform did not supply counts as zero entries.
    return map ? map->size() : 0;
}

// Step 13, once the path has been read.
void recordNetworkPath(const RunContext& context, const NetworkPathStatus& path) {
    if (path.usesInterfaceType(InterfaceType::wifi)) {
        context.record(42, TestStatus::pass, QStringLiteral("Wi-Fi up"), QStringLiteral("Wi-Fi radio works"));
        context.record(62, TestStatus::pass, QStringLiteral("connected"), {});
    } else {
        context.record(42, TestStatus::inconclusive, {},
                       QStringLiteral("join a Wi-Fi network and run again (iOS hides radio state)"));
        context.record(62, TestStatus::inconclusive, {}, QStringLiteral("not on Wi-Fi"));
    }
    // Cellular passes when it is among the available interfaces, even when the current path goes
    // over Wi-Fi.
    const bool cellular =
        std::any_of(path.availableInterfaces.cbegin(), path.availableInterfaces.cend(),
                    [](const NetworkInterface& i) { return i.type == InterfaceType::cellular; });
    if (cellular)
        context.record(48, TestStatus::pass, QStringLiteral("cellular available"), {});
    else
        context.record(48, TestStatus::inconclusive, {},
                       QStringLiteral("no cellular path (no SIM, data off, or Wi-Fi only / simulator)"));
}

// What step 14 learns and step 15 uses.
struct SimServices {
    qsizetype count = 0;
    bool embeddedSimReported = false;
};

// Step 14.
SimServices recordSimServices(const RunContext& context, const TelephonyReading& telephony) {
    const qsizetype providers = entryCount(telephony.serviceSubscriberCellularProviders);
    const qsizetype technologies = entryCount(telephony.serviceCurrentRadioAccessTechnology);
    // The larger of the two map sizes is taken as the SIM count: 2 providers and 1 registered
    // technology give 2, passing both test 46 and test 60.
    const qsizetype services = std::max(providers, technologies);
    const bool embeddedSimReported = telephony.supportsEmbeddedSIM;
    const QString count = QString::number(services);
    if (services >= 1)
        context.record(46, TestStatus::pass, count + QStringLiteral(" SIM service(s) seen"), {});
    else
        context.record(46, TestStatus::inconclusive, count + QStringLiteral(" SIM service(s) seen"),
                       QStringLiteral("no SIM seen: insert a SIM (or it is a Wi-Fi only model)"));
    if (services >= 2)
        context.record(60, TestStatus::pass, count + QStringLiteral(" SIM service(s)"),
                       QStringLiteral("second SIM / eSIM active"));
    else
        context.record(60, TestStatus::na, count + QStringLiteral(" SIM service(s)"),
                       QStringLiteral("single SIM in use (a second line is optional)"));
    return {services, embeddedSimReported};
}

// Step 15.
void recordEmbeddedSim(const RunContext& context, const SimServices& sims) {
    QString source;
    const QString identifier = context.platform.system->machineIdentifier();
    const std::optional<qint64> model = modelNumber(identifier);
    // The platform's own eSIM report wins; failing that, a model number of 11 or above counts as
    // support, so iPhone11,8 passes by model while iPhone10,3, or an identifier with no model
    // number, is not applicable.
    if (sims.embeddedSimReported) {
        source = QStringLiteral("reported by iOS");
    } else if (model && *model >= 11) {
        source = QStringLiteral("by model ") + identifier;
    } else {
        context.record(61, TestStatus::na, {}, QStringLiteral("no eSIM on this model"));
        return;
    }
    // With a second line the observation reads, for example, "reported by iOS; a second line is
    // active. EID is read by the PC over USB."
    const QString secondLine = sims.count >= 2 ? QStringLiteral("; a second line is active") : QString();
    context.record(61, TestStatus::pass, QStringLiteral("eSIM supported"),
                   source + secondLine + QStringLiteral(". EID is read by the PC over USB."));
}

QString generationOf(const QString& technology) {
    // Any technology string other than the two 5G names and LTE, including unknown ones, falls to
    // 3G or lower and so fails test 59.
    if (technology == CTRadioAccessTechnologyNR || technology == CTRadioAccessTechnologyNRNSA)
        return QStringLiteral("5G");
    if (technology == CTRadioAccessTechnologyLTE)
        return QStringLiteral("4G");
    return QStringLiteral("3G or lower");
}

// Step 16.
void recordRadioTechnology(const RunContext& context, const TelephonyReading& telephony) {
    const ServiceMap technologies = telephony.serviceCurrentRadioAccessTechnology.value_or(ServiceMap());
    // An absent map and an empty one both land here, through value_or.
    if (technologies.isEmpty()) {
        const QString observation = QStringLiteral("no cellular registration (no SIM / no signal)");
        context.record(47, TestStatus::inconclusive, {}, observation);
        context.record(59, TestStatus::inconclusive, {}, observation);
        return;
    }
    // With two active lines only the first in the map's order is looked at.
    const QString generation = generationOf(technologies.cbegin().value());
    context.record(47, TestStatus::pass, generation, QStringLiteral("registered on a cellular network"));
    context.record(59, generation == QLatin1String("3G or lower") ? TestStatus::fail : TestStatus::pass,
                   generation, {});
}

} // namespace

QCoro::Task<> runNetworkChecks(const RunContext& context) {
    std::unique_ptr<NetworkPathMonitor> monitor = context.platform.networkPath->startMonitor();
    // The monitor gets 1.2 s to report a path before it is read once and cancelled.
    co_await context.sleep(1200ms);
    const NetworkPathStatus path = monitor->currentPath();
    monitor->cancel();
    recordNetworkPath(context, path);

    // One reading of the cellular side serves steps 14 to 16.
    const TelephonyReading telephony = co_await context.platform.telephony->read();
    const SimServices sims = recordSimServices(context, telephony);
    // Must follow recordSimServices, whose count and eSIM flag it uses.
    recordEmbeddedSim(context, sims);
    recordRadioTechnology(context, telephony);
}

} // namespace velk
