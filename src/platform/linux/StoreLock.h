#pragma once

#include <QString>

namespace velk {

// One app per saved state: an advisory lock on a file beside the store's file, held while this
// object lives and released by the system when the process ends, however it ends. Two apps with
// different store files never stop each other.
class StoreLock {
public:
    enum class Outcome {
        acquired,
        heldElsewhere, // another process holds the lock for this store
        unavailable,   // no lock file could be opened (the directory or the file failed its checks)
    };

    explicit StoreLock(const QString& storeFilePath);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    Outcome outcome() const { return m_outcome; }

private:
    int m_fd = -1;
    Outcome m_outcome = Outcome::unavailable;
};

} // namespace velk
