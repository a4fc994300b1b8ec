#pragma once

#include "platform/Nfc.h"

namespace velk {

// An NFC reader a test switches; by default tag reading is not available.
class FakeNfc final : public Nfc {
public:
    bool readingAvailable() override {
        ++questions;
        return available;
    }

    bool available = false;
    int questions = 0;
};

} // namespace velk
