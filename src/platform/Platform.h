#pragma once

#include <memory>

namespace velk {

class Battery;
class Clock;
class KeyValueStore;
class Screen;
class Scanners;
class Storage;
class SystemInfo;

// One of each platform service the app uses. `main` fills it with the Linux implementations,
// tests with fakes whose readings they script.
struct Platform {
    Platform();
    Platform(Platform&&) noexcept;
    Platform& operator=(Platform&&) noexcept;
    ~Platform();

    std::unique_ptr<Clock> clock;
    std::unique_ptr<KeyValueStore> settings;
    std::unique_ptr<SystemInfo> system;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<Battery> battery;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<Scanners> scanners;
};

} // namespace velk
