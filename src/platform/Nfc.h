#pragma once

namespace velk {

// The device's NFC reader, as far as the app may use it.
class Nfc {
public:
    virtual ~Nfc() = default;

    // Whether the app can read NFC tags (NDEF) on this device now.
    virtual bool readingAvailable() = 0;
};

} // namespace velk
