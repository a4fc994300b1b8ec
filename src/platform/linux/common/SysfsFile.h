#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace velk {

// How long a reader waits for one attribute once its worker has begun it. A driver answers in
// microseconds, a slow one (a battery behind an embedded controller) in milliseconds; a read
// still going after half a second, even on a loaded machine, is taken as stalled. A stalled file
// costs its caller this wait once, then nothing while the read hangs.
inline constexpr std::chrono::milliseconds attributeReadDeadline{500};

// The content of a small sysfs or procfs file, at most `maxBytes`; none when it cannot be read.
// Only a regular file is read, opened without blocking (a FIFO planted in its place is refused),
// and the read runs on a worker of its own: a read that a driver stalls gives none once
// `attributeReadDeadline` has passed and leaves its worker behind, and while that read hangs the
// same file gives none at once. Safe from any thread.
std::optional<QByteArray> readSmallFile(const QString& path, qsizetype maxBytes = 64 * 1024);

// Runs `read` on a worker thread of its own and waits for it at most `deadline` from the moment the
// worker begins it; none when it has not ended by then (its worker is left to end by itself). While a read of
// `key` that outlived its deadline still runs, another read of `key` gives none at once without running.
std::optional<QByteArray> readOnWorker(const QByteArray& key, std::function<std::optional<QByteArray>()> read,
                                       std::chrono::milliseconds deadline);

// The one-line value of a sysfs (or procfs) attribute file, without its surrounding white space;
// none when the file cannot be read (absent, not a regular file, a driver that refuses or stalls
// the read).
std::optional<QString> readAttribute(const QString& path);
// The attribute as a decimal integer; none when it is missing or not a number.
std::optional<qint64> readIntegerAttribute(const QString& path);

} // namespace velk
