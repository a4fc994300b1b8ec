#pragma once

#include "platform/FileSystem.h"

namespace velk {

// This machine's file system. Absolute paths are taken below `root` ("/" here; a test points it
// at a tree of its own).
class LinuxFileSystem final : public FileSystem {
public:
    explicit LinuxFileSystem(QString root = QStringLiteral("/"));

    bool fileExists(const QString& path) const override;
    // Exclusive creation that never follows a link (O_CREAT | O_EXCL | O_NOFOLLOW).
    bool createNewFile(const QString& path, const QByteArray& contents) override;
    bool removeFile(const QString& path) override;

private:
    QString resolved(const QString& path) const;

    QString m_root;
};

} // namespace velk
