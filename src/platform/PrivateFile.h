#pragma once

#include <QByteArray>
#include <QString>

namespace velk {

// Replaces the file at `path` whole with `contents`, readable and writable by this user only
// (0600). The bytes go to a new temporary file in the same directory, which is written to its last
// byte, flushed to storage and closed, then renamed over `path`; the directory is flushed too.
// Gives false on any failure, and then the file at `path` is as it was and no temporary file stays;
// `error`, when given, then holds the error number of the step that failed. A write past the
// process's file size limit fails like one on a full disk: a replacement makes the process ignore
// the signal that would otherwise end it there, unless the program handles that signal itself.
bool replaceFileAtomically(const QString& path, const QByteArray& contents, int* error = nullptr);

// Removes the temporary files that replacements of `path` left beside it when their process was
// killed half-way. Only for a file that no other process may be replacing at the same time.
void removeLeftoverTemporaryFiles(const QString& path);

// What reading one of the app's own files found.
struct PrivateFileRead {
    enum class Outcome {
        read,    // a regular file of this user's: its bytes are in `contents`
        missing, // nothing at that name
        refused, // something else is there (a link, a FIFO, a directory, another user's file), or
                 // it could not be read
    };
    Outcome outcome = Outcome::missing;
    QByteArray contents;
};

// Reads the file at `path` when it is a regular file owned by this user. Never follows a link at
// the name and never waits on a FIFO or a device.
PrivateFileRead readPrivateFile(const QString& path);

} // namespace velk
