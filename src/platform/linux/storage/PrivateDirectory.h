#pragma once

#include <QString>

namespace velk {

// Creates `path` (and its parents) when missing, itself with mode 0700, then checks it without
// following a link: a directory, owned by this user, accessible to this user only. A directory of
// this user's with a wider mode is narrowed to 0700. Gives false when `path` fails the check; it
// must not be used then.
bool ensurePrivateDirectory(const QString& path);

} // namespace velk
