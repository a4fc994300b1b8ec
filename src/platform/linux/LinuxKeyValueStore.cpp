/*
 * Keeps key-value state in a QSettings INI file, and prepares that file with owner-only
 * permissions before QSettings first touches it. Reads return a value only when it has the type
 * asked for. Writes go through QSettings and reach the disk on sync.
 */
#include "LinuxKeyValueStore.h"

#include "PrivateDirectory.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velk {

namespace {

// Creates the file readable and writable by its owner only, before QSettings first writes it.
// QSettings replaces the file atomically and keeps the permissions of the file it replaces.
QString preparedFile(const QString& filePath) {
    // Runs inside the member initialiser, so the directory and the file exist before m_settings is
    // built.
    ensurePrivateDirectory(QFileInfo(filePath).absolutePath());
    const QByteArray path = QFile::encodeName(filePath);
    // O_CREAT without O_TRUNC keeps an existing file's contents, and O_NOFOLLOW refuses a symbolic
    // link in the file's place. The mode given here applies only to a newly made file, hence the
    // fchmod.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    // A failed open is not an error: QSettings still gets the path.
    return filePath;
}

} // namespace

LinuxKeyValueStore::LinuxKeyValueStore(const QString& filePath)
    : m_settings(preparedFile(filePath), QSettings::IniFormat) {}

QString LinuxKeyValueStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/state.ini");
}

std::optional<QByteArray> LinuxKeyValueStore::data(const QString& key) const {
    // A value stored with setText under the same key comes back here as nullopt, not converted.
    const QVariant value = m_settings.value(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<QString> LinuxKeyValueStore::text(const QString& key) const {
    const QVariant value = m_settings.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void LinuxKeyValueStore::setData(const QString& key, const QByteArray& value) {
    m_settings.setValue(key, value);
}

void LinuxKeyValueStore::setText(const QString& key, const QString& value) {
    m_settings.setValue(key, value);
}

void LinuxKeyValueStore::sync() {
    m_settings.sync();
}

} // namespace velk
