#pragma once

#include "platform/KeyValueStore.h"

#include <QMap>

namespace velk {

// The saved state in a file of its own that only this user can read (mode 0600 in a 0700
// directory), replaced whole by a checked atomic write at each `sync`. A file saved in the earlier
// INI form still loads. When the directory is not private, or something other than a regular file
// of this user's is at the file's name, the store starts empty, keeps its values in memory only and
// never writes over what it found; each `sync` then says why.
class LinuxKeyValueStore final : public KeyValueStore {
public:
    explicit LinuxKeyValueStore(const QString& filePath);

    // The file used when none is given: the app's configuration directory.
    static QString defaultFilePath();

    std::optional<QByteArray> data(const QString& key) const override;
    std::optional<QString> text(const QString& key) const override;
    void setData(const QString& key, const QByteArray& value) override;
    void setText(const QString& key, const QString& value) override;
    SaveOutcome sync() override;

    // Whether `sync` writes the file at all.
    bool isPersistent() const { return !m_refusal; }

private:
    bool load(const QByteArray& contents);
    bool loadIni(const QByteArray& contents);
    QByteArray serialized() const;

    QString m_filePath;
    // Why the file is never written; none when it is.
    std::optional<QString> m_refusal;
    QMap<QString, QByteArray> m_data;
    QMap<QString, QString> m_text;
};

} // namespace velk
