#include "AppScreens.h"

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

namespace velk {

Page* makeAppScreen(ScreenId id, const Environment& env) {
    switch (id) {
    case ScreenId::Display:
        return new DisplayTestView(env);
    case ScreenId::Camera:
        return new CameraTestView(env);
    case ScreenId::Audio:
        return new AudioTestView(env);
    case ScreenId::Sensors:
        return new SensorsTestView(env);
    case ScreenId::Biometrics:
        return new BiometricsTestView(env);
    case ScreenId::Connectivity:
        return new ConnectivityTestView(env);
    case ScreenId::Power:
        return new PowerTestView(env);
    case ScreenId::StorageIdentity:
        return new StorageIdentityView(env);
    case ScreenId::CosmeticSecurity:
        return new CosmeticSecurityView(env);
    case ScreenId::Condition:
        return new ConditionView(env);
    case ScreenId::AutoTests:
        return new AutoTestsView(env);
    case ScreenId::Imei:
        return new ImeiView(env);
    }
    return nullptr;
}

Page* makeLaunchScreen(const LaunchDestination& destination, const Environment& env) {
    switch (destination.target) {
    case LaunchTarget::Guided:
        return new GuidedQCView(env, destination.guidedStep);
    case LaunchTarget::Display:
        return makeAppScreen(ScreenId::Display, env);
    case LaunchTarget::Camera:
        return makeAppScreen(ScreenId::Camera, env);
    case LaunchTarget::Audio:
        return makeAppScreen(ScreenId::Audio, env);
    case LaunchTarget::Sensors:
        return makeAppScreen(ScreenId::Sensors, env);
    case LaunchTarget::Biometrics:
        return makeAppScreen(ScreenId::Biometrics, env);
    case LaunchTarget::Connectivity:
        return makeAppScreen(ScreenId::Connectivity, env);
    case LaunchTarget::Power:
        return makeAppScreen(ScreenId::Power, env);
    case LaunchTarget::Condition:
        return makeAppScreen(ScreenId::Condition, env);
    case LaunchTarget::Panic:
        return new PanicAnalysisView(env.fileDialogs);
    case LaunchTarget::Report:
        return new ReportView(env);
    case LaunchTarget::AutoTests:
        return makeAppScreen(ScreenId::AutoTests, env);
    case LaunchTarget::Operator:
        return new OperatorView(env);
    case LaunchTarget::Cosmetic:
        return makeAppScreen(ScreenId::CosmeticSecurity, env);
    }
    return makeAppScreen(ScreenId::AutoTests, env);
}

} // namespace velk
