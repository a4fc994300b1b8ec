#pragma once

#include "platform/CodeScanner.h"

namespace velk {

// Scanners on this machine's default camera; none is supported when it has no camera.
class LinuxScanners final : public Scanners {
public:
    bool isSupported() const override;
    bool isAvailable() const override;
    std::unique_ptr<CodeScanner> create(const ScanOptions& options) override;
};

} // namespace velk
