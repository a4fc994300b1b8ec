/*
 * Fixed numeric ids of catalogue tests, grouped by the area of the app that tests them. The
 * grouping is not by number: Display holds 1 to 8 and then 64, 65, 76 and 81. All the values here
 * are distinct and lie between 1 and 82, and some numbers in that range have no name. Each is a
 * qint64, like TestResult's testId, so a name compares directly with a stored result's id.
 */
#pragma once

#include <QtGlobal>

// The catalogue's permanent test ids by name, for code that records or looks up one test.
namespace velk::TestId {

// Display
inline constexpr qint64 displayIllumination = 1;
inline constexpr qint64 displayIntegrity = 2;
inline constexpr qint64 deadPixels = 3;
inline constexpr qint64 touchDigitizer = 4;
inline constexpr qint64 multiTouch = 5;
inline constexpr qint64 touchEdges = 6;
inline constexpr qint64 burnIn = 7;
inline constexpr qint64 displayColour = 8;
// From here the Display group takes ids far from its first block of 1 to 8.
inline constexpr qint64 refreshRate = 64;
inline constexpr qint64 resolution = 65;
inline constexpr qint64 brightnessRange = 76;
inline constexpr qint64 lcdOriginal = 81;

// Camera
inline constexpr qint64 frontCamera = 16;
// Camera's ids 16 to 22 come after Audio's 9 to 15, although Audio is listed below it.
inline constexpr qint64 rearCamera = 17;
inline constexpr qint64 extraLenses = 18;
inline constexpr qint64 autofocus = 19;
inline constexpr qint64 torch = 20;
inline constexpr qint64 video = 21;
inline constexpr qint64 lensQuality = 22;
inline constexpr qint64 cameraCount = 70;

// Audio
inline constexpr qint64 loudspeaker = 9;
// These seven ids fill the gap between Display's first block and Camera's.
inline constexpr qint64 earpiece = 10;
inline constexpr qint64 primaryMicrophone = 11;
inline constexpr qint64 secondaryMicrophone = 12;
inline constexpr qint64 noiseCancellingMicrophone = 13;
inline constexpr qint64 headphone = 14;
inline constexpr qint64 vibration = 15;
inline constexpr qint64 speakerBalance = 71;

// Sensors
inline constexpr qint64 proximity = 33;
inline constexpr qint64 ambientLight = 34;
inline constexpr qint64 accelerometer = 35;
inline constexpr qint64 gyroscope = 36;
inline constexpr qint64 magnetometer = 37;
inline constexpr qint64 barometer = 38;
// Unlike the other sensor tests here, the sensors screen records this one as automated.
inline constexpr qint64 rotation = 41;

// Biometrics
inline constexpr qint64 fingerprint = 39;
inline constexpr qint64 faceAuthentication = 40;

// Storage & Identity
inline constexpr qint64 storageIntegrity = 77;
inline constexpr qint64 ramIntegrity = 78;
// The Storage & Identity group mixes the high ids 77 and 78 with the lower 51 to 55.
inline constexpr qint64 reportedMemory = 51;
inline constexpr qint64 availableStorage = 52;
inline constexpr qint64 modelAndOs = 54;
inline constexpr qint64 imei = 55;

// Connectivity
inline constexpr qint64 wifi = 42;
inline constexpr qint64 bluetooth = 43;
inline constexpr qint64 location = 44;
inline constexpr qint64 nfc = 45;
inline constexpr qint64 simDetection = 46;
inline constexpr qint64 cellular = 47;
inline constexpr qint64 mobileData = 48;
inline constexpr qint64 call = 49;
inline constexpr qint64 sms = 50;
// Connectivity continues past 50 with ids 59 to 63 and 72.
inline constexpr qint64 networkGeneration = 59;
inline constexpr qint64 secondSim = 60;
inline constexpr qint64 esim = 61;
inline constexpr qint64 wifiConnected = 62;
inline constexpr qint64 bluetoothLe = 63;
inline constexpr qint64 bluetoothAudio = 72;

// Battery & Ports
inline constexpr qint64 batteryLevel = 23;
// Battery & Ports holds 23 to 32, with 29 skipped, plus 66, 67, 73, 79 and 80.
inline constexpr qint64 batteryHealth = 24;
inline constexpr qint64 batteryTemperature = 25;
inline constexpr qint64 usbCharging = 26;
inline constexpr qint64 usbData = 27;
inline constexpr qint64 wirelessCharging = 28;
inline constexpr qint64 powerButton = 30;
inline constexpr qint64 volumeButtons = 31;
inline constexpr qint64 otherKeys = 32;
inline constexpr qint64 chargingCurrent = 66;
inline constexpr qint64 cycleCount = 67;
inline constexpr qint64 portCondition = 73;
inline constexpr qint64 batteryCapacity = 79;
inline constexpr qint64 chargingStability = 80;

// Cosmetic
inline constexpr qint64 cosmeticCondition = 58;
inline constexpr qint64 simTrayAndLiquid = 74;
inline constexpr qint64 accessories = 75;

// Security
inline constexpr qint64 systemIntegrity = 57;
inline constexpr qint64 securityPatch = 68;
// 82 is the highest id named here.
inline constexpr qint64 blacklistCheck = 82;

} // namespace velk::TestId
