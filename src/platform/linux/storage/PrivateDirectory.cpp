/*
 * Creates a directory and checks that it belongs to this user alone, using lstat so that a link at
 * the name never passes for the directory.
 */
#include "platform/linux/storage/PrivateDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace velk {

namespace {

// A trailing slash would make lstat follow a link at the name.
bool lstatPath(const QByteArray& path, struct stat& info) {
    return ::lstat(path.constData(), &info) == 0;
}

bool isOwnDirectory(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

} // namespace

bool ensurePrivateDirectory(const QString& path) {
    if (path.isEmpty())
        return false;
    // cleanPath drops a trailing slash, which keeps lstat from following a link at the name.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QByteArray native = QFile::encodeName(clean);
    if (!QDir().mkpath(QFileInfo(clean).absolutePath()))
        return false;
    // An entry that already exists is allowed here, and the lstat check below decides whether it
    // may be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;

    struct stat info {};
    if (!lstatPath(native, info) || !isOwnDirectory(info))
        return false;
    // The mask keeps the setuid, setgid and sticky bits, so a mode of 01700 also gets a chmod.
    if ((info.st_mode & 07777) == 0700)
        return true;
    if (::chmod(native.constData(), 0700) != 0)
        return false;
    return lstatPath(native, info) && isOwnDirectory(info) && (info.st_mode & 07777) == 0700;
}

} // namespace velk
