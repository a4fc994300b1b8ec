/*
 * Answers whether Qt NFC can read NDEF tags, making one QNearFieldManager at the first question
 * and reusing it after.
 */
#include "platform/linux/radios/LinuxNfc.h"

#include <QNearFieldManager>

namespace velk {

// Defaulted here, where QNearFieldManager is complete, as unique_ptr's deleter needs.
LinuxNfc::LinuxNfc() = default;
LinuxNfc::~LinuxNfc() = default;

bool LinuxNfc::readingAvailable() {
    if (!m_manager)
        m_manager = std::make_unique<QNearFieldManager>();
    return m_manager->isSupported(QNearFieldTarget::NdefAccess);
}

} // namespace velk
