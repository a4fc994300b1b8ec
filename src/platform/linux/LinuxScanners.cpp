#include "LinuxScanners.h"

#include "LinuxCodeScanner.h"

#include <QCamera>
#include <QMediaDevices>

namespace velk {

bool LinuxScanners::isSupported() const {
    return !QMediaDevices::videoInputs().isEmpty();
}

bool LinuxScanners::isAvailable() const {
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return false;
    const QCamera camera(device);
    return camera.isAvailable() && camera.error() == QCamera::NoError;
}

std::unique_ptr<CodeScanner> LinuxScanners::create(const ScanOptions& options) {
    return std::make_unique<LinuxCodeScanner>(options, QMediaDevices::defaultVideoInput());
}

} // namespace velk
