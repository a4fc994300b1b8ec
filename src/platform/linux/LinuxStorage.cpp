/*
 * Gives the app a temporary directory under its cache location, and passes it through
 * ensurePrivateDirectory each time it is asked for.
 */
#include "LinuxStorage.h"

#include "PrivateDirectory.h"

#include <QStandardPaths>

namespace velk {

LinuxStorage::LinuxStorage(QString temporaryDirectory)
    : m_temporaryDirectory(std::move(temporaryDirectory)) {}

QString LinuxStorage::defaultTemporaryDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tmp");
}

QString LinuxStorage::temporaryDirectory() const {
    // Done on each call, not in the constructor.
    ensurePrivateDirectory(m_temporaryDirectory);
    return m_temporaryDirectory;
}

} // namespace velk
