/*
 * Answers camera scanner questions from Qt Multimedia. Support means any video input is listed.
 * Availability means the default camera opens without error, and that answer is cached until the
 * list of inputs changes.
 */
#include "LinuxScanners.h"

#include "LinuxCodeScanner.h"

#include <QCamera>
#include <QMediaDevices>

namespace velk {

namespace {

bool defaultCameraWorks() {
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return false;
    const QCamera camera(device);
    return camera.isAvailable() && camera.error() == QCamera::NoError;
}

} // namespace

LinuxScanners::LinuxScanners()
    : m_devices(std::make_unique<QMediaDevices>()) {
    // The QMediaDevices object is the connection's context, so the lambda goes with it when this
    // object's members are destroyed.
    QObject::connect(m_devices.get(), &QMediaDevices::videoInputsChanged, m_devices.get(),
                     [this] { m_available.reset(); });
}

LinuxScanners::~LinuxScanners() = default;

bool LinuxScanners::isSupported() const {
    return !QMediaDevices::videoInputs().isEmpty();
}

bool LinuxScanners::isAvailable() const {
    if (!m_available)
        m_available = defaultCameraWorks();
    return *m_available;
}

std::unique_ptr<CodeScanner> LinuxScanners::create(const ScanOptions& options) {
    // Uses whatever the default input is at the moment of creation.
    return std::make_unique<LinuxCodeScanner>(options, QMediaDevices::defaultVideoInput());
}

} // namespace velk
