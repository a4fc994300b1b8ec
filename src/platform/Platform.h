#pragma once

#include <memory>

namespace velk {

class AudioRoutePicker;
class AudioSession;
class Battery;
class Biometrics;
class Bluetooth;
class Brightness;
class CallsAndMessages;
class CameraBackend;
class Clock;
class DeviceSensors;
class FileSystem;
class Haptics;
class IdleTimer;
class KeyValueStore;
class Location;
class MemoryStatus;
class Motion;
class NetworkPath;
class Nfc;
class Scanners;
class Screen;
class Session;
class Storage;
class SystemInfo;
class Telephony;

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
    std::unique_ptr<Brightness> brightness;
    std::unique_ptr<Scanners> scanners;
    std::unique_ptr<MemoryStatus> memory;
    std::unique_ptr<NetworkPath> networkPath;
    std::unique_ptr<Telephony> telephony;
    std::unique_ptr<IdleTimer> idleTimer;
    std::unique_ptr<Bluetooth> bluetooth;
    std::unique_ptr<Location> location;
    std::unique_ptr<Nfc> nfc;
    std::unique_ptr<Biometrics> biometrics;
    std::unique_ptr<FileSystem> fileSystem;
    std::unique_ptr<CameraBackend> camera;
    std::unique_ptr<Session> session;
    std::unique_ptr<Motion> motion;
    // Declared before the audio session, which plays on the output chosen here.
    std::unique_ptr<AudioRoutePicker> routePicker;
    std::unique_ptr<AudioSession> audio;
    std::unique_ptr<CallsAndMessages> callsAndMessages;
    std::unique_ptr<DeviceSensors> deviceSensors;
    std::unique_ptr<Haptics> haptics;
};

} // namespace velk
