#pragma once

namespace velk {

// Every screen of the app by kind. The app's screen registry says what each one is: its
// launch-selector name, its title, its checklist group and how it is made.
enum class ScreenId {
    Guided,
    Operator,
    Imei,
    AutoTests,
    Display,
    Camera,
    Audio,
    Sensors,
    Biometrics,
    Connectivity,
    Power,
    StorageIdentity,
    Condition,
    CosmeticSecurity,
    Report,
    Panic,
};

} // namespace velk
