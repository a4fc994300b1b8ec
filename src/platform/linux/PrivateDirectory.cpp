/*
 * Creates the directory and its parents, checks it without following links, and sets its mode to
 * 0700 only when it differs.
 */
#include "PrivateDirectory.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace velk {

bool ensurePrivateDirectory(const QString& path) {
    if (!QDir().mkpath(path))
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // lstat rather than stat: a link at the path is not a directory, so it fails here.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace velk
