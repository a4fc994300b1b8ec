#pragma once

#include "platform/MemoryStatus.h"

namespace velk {

// Free memory as a test sets it; plenty by default.
class FakeMemoryStatus final : public MemoryStatus {
public:
    std::optional<quint64> availableBytes() const override { return available; }

    std::optional<quint64> available = quint64(8) << 30;
};

} // namespace velk
