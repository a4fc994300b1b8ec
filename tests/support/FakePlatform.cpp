/*
 * Builds every fake, hands each one into the matching slot of the held platform, and keeps a typed
 * reference for tests to script and inspect. Members are initialised in the order the header
 * declares them, and bluetooth and location are built with the clock. The clock must therefore be
 * declared before them, or they receive a reference to an unbuilt object.
 */
#include "FakePlatform.h"

namespace velk {

namespace {

// Installs `service` in `slot` and hands back the typed fake.
template <typename Fake, typename Interface, typename... Args>
Fake& install(std::unique_ptr<Interface>& slot, Args&... args) {
    // The extra arguments are passed on as lvalue references, for example the clock reference that
    // bluetooth and location receive.
    auto fake = std::make_unique<Fake>(args...);
    Fake& typed = *fake;
    // The slot takes ownership, and the returned reference stays valid only while the slot keeps
    // this fake.
    slot = std::move(fake);
    return typed;
}

} // namespace

FakePlatform::FakePlatform()
    : clock(install<FakeClock>(m_platform.clock))
    , settings(install<FakeKeyValueStore>(m_platform.settings))
    , system(install<FakeSystemInfo>(m_platform.system))
    , storage(install<FakeStorage>(m_platform.storage))
    , battery(install<FakeBattery>(m_platform.battery))
    , screen(install<FakeScreen>(m_platform.screen))
    , brightness(install<FakeBrightness>(m_platform.brightness))
    , scanners(install<FakeScanners>(m_platform.scanners))
    , memory(install<FakeMemoryStatus>(m_platform.memory))
    , networkPath(install<FakeNetworkPath>(m_platform.networkPath))
    , telephony(install<FakeTelephony>(m_platform.telephony))
    , idleTimer(install<FakeIdleTimer>(m_platform.idleTimer))
    , bluetooth(install<FakeBluetooth>(m_platform.bluetooth, clock))
    , location(install<FakeLocation>(m_platform.location, clock))
    , nfc(install<FakeNfc>(m_platform.nfc))
    , biometrics(install<FakeBiometrics>(m_platform.biometrics))
    , fileSystem(install<FakeFileSystem>(m_platform.fileSystem))
    , camera(install<FakeCameraBackend>(m_platform.camera))
    , session(install<FakeSession>(m_platform.session))
    , motion(install<FakeMotion>(m_platform.motion))
    , audio(install<FakeAudioSession>(m_platform.audio))
    , callsAndMessages(install<FakeCallsAndMessages>(m_platform.callsAndMessages))
    , deviceSensors(install<FakeDeviceSensors>(m_platform.deviceSensors))
    , haptics(install<FakeHaptics>(m_platform.haptics))
    , routePicker(install<FakeAudioRoutePicker>(m_platform.routePicker)) {}

} // namespace velk
