#pragma once

#include "platform/FileSystem.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace velk {

// A file system outside the app as a test sets it: the paths that exist, and whether the app may
// create files there (by default not, as in the phone's sandbox). Files the app created are kept
// in `files` until removed; every creation and removal asked for is logged.
class FakeFileSystem final : public FileSystem {
public:
    bool fileExists(const QString& path) const override {
        return existing.contains(path) || files.contains(path);
    }

    bool createNewFile(const QString& path, const QByteArray& contents) override {
        createCalls.append(path);
        if (!writable || fileExists(path))
            return false;
        files.insert(path, contents);
        return true;
    }

    bool removeFile(const QString& path) override {
        removeCalls.append(path);
        if (removalFails)
            return false;
        return files.remove(path) > 0 || existing.remove(path);
    }

    QSet<QString> existing;
    bool writable = false;
    bool removalFails = false;

    QHash<QString, QByteArray> files;
    QStringList createCalls;
    QStringList removeCalls;
};

} // namespace velk
