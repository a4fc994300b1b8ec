#pragma once

#include <QByteArray>
#include <QString>

namespace velk {

// The device's file system outside the app's own directories, by absolute path, as far as the
// system lets the app see and touch it.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Whether a file or directory exists at `path` (a link counts by what it points to).
    virtual bool fileExists(const QString& path) const = 0;
    // Creates a new file at `path` holding `contents`. Fails, touching nothing, when anything
    // already exists there (a link included, which is never followed); a file it created but could
    // not fill is removed again. True only when the whole file was written.
    virtual bool createNewFile(const QString& path, const QByteArray& contents) = 0;
    virtual bool removeFile(const QString& path) = 0;
};

} // namespace velk
