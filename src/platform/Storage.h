#pragma once

#include <QString>

namespace velk {

// Where the app may put its files.
class Storage {
public:
    virtual ~Storage() = default;

    // The app's own temporary directory (readable by this user only); it exists when this returns.
    virtual QString temporaryDirectory() const = 0;
};

} // namespace velk
