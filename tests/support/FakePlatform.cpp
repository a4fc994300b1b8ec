#include "FakePlatform.h"

namespace velk {

namespace {

// Installs `service` in `slot` and hands back the typed fake.
template <typename Fake, typename Interface> Fake& install(std::unique_ptr<Interface>& slot) {
    auto fake = std::make_unique<Fake>();
    Fake& typed = *fake;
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
    , scanners(install<FakeScanners>(m_platform.scanners))
    , memory(install<FakeMemoryStatus>(m_platform.memory))
    , networkPath(install<FakeNetworkPath>(m_platform.networkPath))
    , telephony(install<FakeTelephony>(m_platform.telephony))
    , idleTimer(install<FakeIdleTimer>(m_platform.idleTimer)) {}

} // namespace velk
