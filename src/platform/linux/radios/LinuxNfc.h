#pragma once

#include "platform/Nfc.h"

#include <memory>

class QNearFieldManager;

namespace velk {

// NFC on this machine, through Qt NFC: tag reading is available when Qt has a reader backend
// that can read NDEF tags.
class LinuxNfc final : public Nfc {
public:
    LinuxNfc();
    ~LinuxNfc() override;

    bool readingAvailable() override;

private:
    // Made at the first question.
    std::unique_ptr<QNearFieldManager> m_manager;
};

} // namespace velk
