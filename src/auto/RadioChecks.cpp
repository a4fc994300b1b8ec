/*
 * Turns radio readings into check records. The pure functions map a Bluetooth state, or a location
 * permission and fix, to the records of tests 43, 63 and 44. The two coroutines gather those
 * readings from the platform and record the result. Each coroutine makes its own central or
 * manager and lets it report through a Qt signal into a local variable while it sleeps on the
 * run's clock. The verdict is then built from whatever that variable holds when the waits end.
 */
#include "RadioChecks.h"

#include "platform/Platform.h"
#include "results/NumberText.h"

#include <QObject>

using namespace std::chrono_literals;

namespace velk {

// The three states that give no answer fall out of the switch, as would any other value, to the
// shared inconclusive pair at the end.
QList<CheckRecord> bluetoothRecords(BluetoothState state) {
    switch (state) {
    case BluetoothState::poweredOn:
        return {{43, TestStatus::pass, QStringLiteral("powered on"), QStringLiteral("Bluetooth radio works")},
                {63, TestStatus::pass, QStringLiteral("BLE available"), QString()}};
    case BluetoothState::poweredOff:
        return {{43, TestStatus::inconclusive, QString(),
                 QStringLiteral("Bluetooth is off: turn it on and run again")},
                {63, TestStatus::inconclusive, QString(), QStringLiteral("Bluetooth is off")}};
    case BluetoothState::unsupported:
        return {{43, TestStatus::fail, QString(), QStringLiteral("Bluetooth hardware not available")},
                {63, TestStatus::fail, QString(), QStringLiteral("BLE not available")}};
    case BluetoothState::unauthorized:
    case BluetoothState::resetting:
    case BluetoothState::unknown:
        break;
    }
    return {{43, TestStatus::inconclusive, QString(),
             QStringLiteral("Bluetooth permission not given or state unknown")},
            {63, TestStatus::inconclusive, QString(), QStringLiteral("Bluetooth state unknown")}};
}

bool isLocationAuthorized(LocationAuthorizationStatus status) {
    return status == LocationAuthorizationStatus::authorizedWhenInUse ||
           status == LocationAuthorizationStatus::authorizedAlways;
}

// The value shows the accuracy rounded to whole metres by fixedText, ties to even: an accuracy of
// 12.7 gives "fix ±13 m", and 4.5 gives "fix ±4 m".
CheckRecord locationRecord(bool permitted, const std::optional<LocationFix>& fix) {
    if (!permitted)
        return {44, TestStatus::inconclusive, QString(), QStringLiteral("location permission not given")};
    if (!fix)
        return {44, TestStatus::inconclusive, QString(),
                QStringLiteral("no fix in 10 s: go near a window or outside and run again")};
    return {44, TestStatus::pass,
            QStringLiteral("fix \u00b1") + fixedText(fix->horizontalAccuracy, 0) + QStringLiteral(" m"),
            QStringLiteral("live location fix")};
}

QCoro::Task<> runBluetoothCheck(const RunContext& context) {
    // What the central reported last; each run starts from unknown.
    BluetoothState state = BluetoothState::unknown;
    std::unique_ptr<BluetoothCentral> central =
        context.platform.bluetooth->makeCentral(BluetoothCentralOptions{.showPowerAlert = false});
    QObject::connect(central.get(), &BluetoothCentral::stateUpdated, central.get(),
                     [&state](BluetoothState reported) { state = reported; });

    // The central reports from the event loop, so the sleeps give it its chance.
    for (int sleeps = 0; state == BluetoothState::unknown && sleeps < 12; ++sleeps)
        co_await context.sleep(250ms);

    for (const CheckRecord& check : bluetoothRecords(state))
        recordCheck(context, check);
    // Releasing the central here also drops the connection whose lambda holds a reference to the
    // local state.
    central.reset();
}

QCoro::Task<> runLocationCheck(const RunContext& context) {
    // The last position delivered; each run starts without one.
    std::optional<LocationFix> fix;
    std::unique_ptr<LocationManager> manager = context.platform.location->makeManager();
    QObject::connect(manager.get(), &LocationManager::locationsUpdated, manager.get(),
                     [&fix](const QList<LocationFix>& locations) {
                         // Only the newest position of a delivery is kept, and an empty delivery
                         // clears an earlier fix.
                         fix = locations.isEmpty() ? std::nullopt : std::optional(locations.constLast());
                     });
    manager->setDesiredAccuracy(LocationManager::accuracyBest);

    if (manager->authorizationStatus() == LocationAuthorizationStatus::notDetermined)
        manager->requestWhenInUseAuthorization();
    // Each pass sleeps only while the answer is still pending, so once it arrives the remaining
    // passes end at once; the wait lasts at most 12 × 0.5 s = 6 s.
    for (int pass = 0; pass < 12; ++pass) {
        if (manager->authorizationStatus() == LocationAuthorizationStatus::notDetermined)
            co_await context.sleep(500ms);
    }
    if (!isLocationAuthorized(manager->authorizationStatus())) {
        recordCheck(context, locationRecord(false, std::nullopt));
        co_return;
    }

    manager->startUpdatingLocation();
    // The same pattern allows at most 20 × 0.5 s = 10 s, the time the no-fix observation names,
    // with no further sleep after the first fix arrives.
    for (int pass = 0; pass < 20; ++pass) {
        if (!fix)
            co_await context.sleep(500ms);
    }
    manager->stopUpdatingLocation();
    recordCheck(context, locationRecord(true, fix));
}

} // namespace velk
