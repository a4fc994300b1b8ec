/*
 * Bundles one Platform with a typed reference to each fake it holds, so a test can hand platform()
 * to the code under test and script readings and events through the named members. Because
 * m_platform is declared before every reference, it is fully built before the references are
 * bound.
 */
#pragma once

#include "FakeAudioRoutePicker.h"
#include "FakeAudioSession.h"
#include "FakeBattery.h"
#include "FakeBiometrics.h"
#include "FakeBluetooth.h"
#include "FakeBrightness.h"
#include "FakeCallsAndMessages.h"
#include "FakeCameraBackend.h"
#include "FakeClock.h"
#include "FakeDeviceSensors.h"
#include "FakeFileSystem.h"
#include "FakeHaptics.h"
#include "FakeIdleTimer.h"
#include "FakeKeyValueStore.h"
#include "FakeLocation.h"
#include "FakeMemoryStatus.h"
#include "FakeMotion.h"
#include "FakeNetworkPath.h"
#include "FakeNfc.h"
#include "FakeScanners.h"
#include "FakeScreen.h"
#include "FakeSession.h"
#include "FakeStorage.h"
#include "FakeSystemInfo.h"
#include "FakeTelephony.h"
#include "platform/Platform.h"

namespace velk {

// A platform of fakes. The typed references let a test script readings and events.
class FakePlatform {
    // Declared first: the references below point into it.
    Platform m_platform;

public:
    // Reference members have no default initialiser here, so this constructor must bind each of
    // them to an object inside m_platform.
    FakePlatform();

    // The same object for the fake's whole life, so code under test and the test see the same
    // state.
    Platform& platform() { return m_platform; }

    // Reference members make FakePlatform impossible to copy-assign, so each test keeps its one
    // instance.
    FakeClock& clock;
    FakeKeyValueStore& settings;
    FakeSystemInfo& system;
    FakeStorage& storage;
    FakeBattery& battery;
    FakeScreen& screen;
    FakeBrightness& brightness;
    FakeScanners& scanners;
    FakeMemoryStatus& memory;
    FakeNetworkPath& networkPath;
    FakeTelephony& telephony;
    FakeIdleTimer& idleTimer;
    FakeBluetooth& bluetooth;
    FakeLocation& location;
    FakeNfc& nfc;
    FakeBiometrics& biometrics;
    FakeFileSystem& fileSystem;
    FakeCameraBackend& camera;
    FakeSession& session;
    FakeMotion& motion;
    FakeAudioSession& audio;
    FakeCallsAndMessages& callsAndMessages;
    FakeDeviceSensors& deviceSensors;
    FakeHaptics& haptics;
    FakeAudioRoutePicker& routePicker;
};

} // namespace velk
