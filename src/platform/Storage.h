#pragma once

#include <QString>
#include <optional>

namespace velk {

// The size of a volume in bytes; a value the system does not give is missing.
struct VolumeCapacity {
    std::optional<qint64> totalCapacity;
    // What the system lets the app fill for something the user asked for.
    std::optional<qint64> availableCapacityForImportantUsage;

    friend bool operator==(const VolumeCapacity&, const VolumeCapacity&) = default;
};

// Where the app may put its files, and how much room there is.
class Storage {
public:
    virtual ~Storage() = default;

    // The app's own temporary directory (accessible to this user only), which exists when this
    // returns; none when it cannot be made or is not private.
    virtual std::optional<QString> temporaryDirectory() const = 0;

    // The volume that holds the app's home directory, read in one query; none when it fails.
    virtual std::optional<VolumeCapacity> homeVolumeCapacity() const = 0;
};

} // namespace velk
