/*
 * Answers whether scanning is known, supported and available from a shared camera list, and
 * creates scanners on its default device; without a list handed in it makes its own. The list's
 * `changed` signal is forwarded as `availabilityChanged`, so callers ask again after each listing.
 */
#include "platform/linux/scanning/LinuxScanners.h"

#include "platform/linux/camera/LinuxCameraList.h"
#include "platform/linux/scanning/LinuxCodeScanner.h"

namespace velk {

LinuxScanners::LinuxScanners(std::shared_ptr<LinuxCameraList> cameras, QObject* parent)
    : Scanners(parent)
    , m_cameras(cameras ? std::move(cameras) : std::make_shared<LinuxCameraList>()) {
    connect(m_cameras.get(), &LinuxCameraList::changed, this, &Scanners::availabilityChanged);
}

LinuxScanners::~LinuxScanners() = default;

bool LinuxScanners::isKnown() const {
    return m_cameras->isListed();
}

bool LinuxScanners::isSupported() const {
    return !m_cameras->listing().devices.isEmpty();
}

bool LinuxScanners::isAvailable() const {
    return m_cameras->listing().defaultWorks;
}

std::unique_ptr<CodeScanner> LinuxScanners::create(const ScanOptions& options) {
    // The device comes from the latest listing; a null one gives a scanner whose `start` returns
    // false.
    return std::make_unique<LinuxCodeScanner>(options, m_cameras->listing().defaultDevice);
}

} // namespace velk
