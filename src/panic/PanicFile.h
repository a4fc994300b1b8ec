#pragma once

#include <QString>
#include <optional>

namespace velk {

// Panic report files are picked by the operator, so they are outside input: only a regular file
// is read, up to this size (real reports are a few MiB at most), and only valid UTF-8 is taken.
inline constexpr qint64 maxPanicFileSize = 16 * 1024 * 1024;

enum class PanicFileError {
    none,
    unreadable,     // cannot be opened or read
    notRegularFile, // a directory, device, FIFO, socket and the like
    tooLarge,       // more than maxPanicFileSize bytes
    notUtf8,        // not valid UTF-8
};

struct PanicFileRead {
    std::optional<QString> text; // the whole file, when it could be read
    PanicFileError error = PanicFileError::none;
};

// Reads one picked file as UTF-8 text. The file is opened first and what was opened is then
// checked, so a path that is swapped for something else in between is never read as a report.
PanicFileRead readPanicFile(const QString& path);

} // namespace velk
