/*
 * Holds the app's fixed table of screens, built once and looked up by kind or by catalogue group.
 * Each entry pairs a kind with its launch selector, guided-flow title, home-checklist group and
 * factory. Lookups scan the list in order and return the first match. A missing kind aborts the
 * program, while a missing group returns null.
 */
#include "ScreenRegistry.h"

#include "ConditionView.h"
#include "GuidedQCView.h"
#include "ImeiView.h"
#include "OperatorView.h"
#include "audio/AudioTestView.h"
#include "auto/AutoTestsView.h"
#include "biometrics/BiometricsTestView.h"
#include "camera/CameraTestView.h"
#include "connectivity/ConnectivityTestView.h"
#include "display/DisplayTestView.h"
#include "inspection/CosmeticSecurityView.h"
#include "inspection/StorageIdentityView.h"
#include "panic/PanicAnalysisView.h"
#include "power/PowerTestView.h"
#include "report/ReportView.h"
#include "sensors/SensorsTestView.h"

#include <QtGlobal>

namespace velk {

namespace {

// Every view taking only the environment shares this factory; a view with other needs gets its own
// lambda, as the panic entry below does.
template <typename View> Page* make(const Environment& env) {
    return new View(env);
}

QList<ScreenEntry> makeRegistry() {
    // Entries with an empty selector, IMEI and storage and identity, cannot be opened by the
    // launch selector. Entries with an empty group are not opened from a home-checklist group. The
    // power screen's group is "Battery & Ports", not its selector's word.
    return {
        {ScreenId::Guided, QStringLiteral("guided"), QStringLiteral("Guided QC"), {}, make<GuidedQCView>},
        {ScreenId::Operator,
         QStringLiteral("operator"),
         QStringLiteral("Operator and shop"),
         {},
         make<OperatorView>},
        {ScreenId::Imei, {}, QStringLiteral("IMEI (type or scan)"), {}, make<ImeiView>},
        {ScreenId::AutoTests,
         QStringLiteral("auto"),
         QStringLiteral("Automatic tests"),
         {},
         make<AutoTestsView>},
        {ScreenId::Display, QStringLiteral("display"), QStringLiteral("Display and touch"),
         QStringLiteral("Display"), make<DisplayTestView>},
        {ScreenId::Camera, QStringLiteral("camera"), QStringLiteral("Camera"), QStringLiteral("Camera"),
         make<CameraTestView>},
        {ScreenId::Audio, QStringLiteral("audio"), QStringLiteral("Audio, mic and vibration"),
         QStringLiteral("Audio"), make<AudioTestView>},
        {ScreenId::Sensors, QStringLiteral("sensors"), QStringLiteral("Sensors and rotation"),
         QStringLiteral("Sensors"), make<SensorsTestView>},
        {ScreenId::Biometrics, QStringLiteral("biometrics"), QStringLiteral("Face ID / Touch ID"),
         QStringLiteral("Biometrics"), make<BiometricsTestView>},
        {ScreenId::Connectivity, QStringLiteral("connectivity"),
         QStringLiteral("Connectivity, calls and SMS"), QStringLiteral("Connectivity"),
         make<ConnectivityTestView>},
        {ScreenId::Power, QStringLiteral("power"), QStringLiteral("Battery, charging and buttons"),
         QStringLiteral("Battery & Ports"), make<PowerTestView>},
        {ScreenId::StorageIdentity,
         {},
         QStringLiteral("Storage and identity"),
         QStringLiteral("Storage & Identity"),
         make<StorageIdentityView>},
        {ScreenId::Condition,
         QStringLiteral("condition"),
         QStringLiteral("Phone condition and parts"),
         {},
         make<ConditionView>},
        {ScreenId::CosmeticSecurity,
         QStringLiteral("cosmetic"),
         QStringLiteral("Cosmetic and security checks"),
         {},
         make<CosmeticSecurityView>},
        {ScreenId::Report,
         QStringLiteral("report"),
         QStringLiteral("Report and submit"),
         {},
         make<ReportView>},
        {ScreenId::Panic,
         QStringLiteral("panic"),
         QStringLiteral("Panic report analysis"),
         {},
         [](const Environment& env) -> Page* { return new PanicAnalysisView(env.fileDialogs); }},
    };
}

} // namespace

const QList<ScreenEntry>& screenRegistry() {
    // A function-local static, built on the first call and shared afterwards, so returned
    // references stay valid for the whole run.
    static const QList<ScreenEntry> registry = makeRegistry();
    return registry;
}

const ScreenEntry& screenEntry(ScreenId id) {
    for (const ScreenEntry& entry : screenRegistry()) {
        if (entry.id == id)
            return entry;
    }
    // Reaching this aborts the program, so callers never receive a dangling reference.
    qFatal("screen %d is missing from the registry", int(id));
}

const ScreenEntry* screenOfGroup(const QString& group) {
    // Several entries have an empty group, so without this check an empty group would match the
    // first of them, the guided flow.
    if (group.isEmpty())
        return nullptr;
    for (const ScreenEntry& entry : screenRegistry()) {
        if (entry.group == group)
            return &entry;
    }
    return nullptr;
}

} // namespace velk
