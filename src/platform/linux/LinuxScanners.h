#pragma once

#include "platform/CodeScanner.h"

#include <memory>
#include <optional>

class QMediaDevices;

namespace velk {

// Scanners on this machine's default camera; none is supported when it has no camera. Whether the
// camera can be used is read once, when first asked, and again only after the list of cameras
// changed, so showing a screen opens no camera.
class LinuxScanners final : public Scanners {
public:
    LinuxScanners();
    ~LinuxScanners() override;

    bool isSupported() const override;
    bool isAvailable() const override;
    std::unique_ptr<CodeScanner> create(const ScanOptions& options) override;

private:
    std::unique_ptr<QMediaDevices> m_devices;
    mutable std::optional<bool> m_available;
};

} // namespace velk
