#pragma once

#include <QString>

namespace velk {

// One app per saved state: an advisory lock on a file beside the store's file, held while this
// object lives and released by the system when the process ends, however it ends. Two apps with
// different store files never stop each other.
//
// The lock file lives in the store's private directory. Anything else at its name (a link, a FIFO,
// a directory, another user's file) is removed and the file made anew, so nothing planted there
// lets a second app start on the same store. Once the lock is held, the temporary files that saves
// cut short (a process killed half-way) left beside the store's file are removed.
class StoreLock {
public:
    enum class Outcome {
        acquired,
        heldElsewhere, // another process holds the lock for this store
        unavailable,   // the lock could not be taken: see `failure`
    };

    explicit StoreLock(const QString& storeFilePath);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    Outcome outcome() const { return m_outcome; }
    // Why the lock is unavailable; empty otherwise.
    const QString& failure() const { return m_failure; }

private:
    void take(const QString& lockPath);

    int m_fd = -1;
    Outcome m_outcome = Outcome::unavailable;
    QString m_failure;
};

} // namespace velk
