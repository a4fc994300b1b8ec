#pragma once

#include "platform/CodeScanner.h"

#include <memory>

namespace velk {

class LinuxCameraList;

// Scanners on this machine's default camera, as the camera list kept in the background last found
// it; none is supported when it has no camera, and none is known before the first listing. Whether
// the camera can be used is found by that listing too, so showing a screen opens no camera.
class LinuxScanners final : public Scanners {
    Q_OBJECT

public:
    explicit LinuxScanners(std::shared_ptr<LinuxCameraList> cameras = {}, QObject* parent = nullptr);
    ~LinuxScanners() override;

    bool isKnown() const override;
    bool isSupported() const override;
    bool isAvailable() const override;
    std::unique_ptr<CodeScanner> create(const ScanOptions& options) override;

private:
    std::shared_ptr<LinuxCameraList> m_cameras;
};

} // namespace velk
