#pragma once

#include <QString>

namespace velk {

// Creates `path` (and its parents) when missing and makes it accessible to this user only (0700).
// Returns false when the directory cannot be made, is a link, or belongs to another user.
bool ensurePrivateDirectory(const QString& path);

} // namespace velk
