#pragma once

#include <QtGlobal>
#include <optional>

namespace velk {

// How much memory the app can still take.
class MemoryStatus {
public:
    virtual ~MemoryStatus() = default;

    // Bytes the app can allocate and touch without the system running short or the app hitting a
    // memory limit of its own; none when the system does not tell.
    virtual std::optional<quint64> availableBytes() const = 0;
};

} // namespace velk
