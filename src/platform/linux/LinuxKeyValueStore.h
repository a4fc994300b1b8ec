#pragma once

#include "platform/KeyValueStore.h"

#include <QSettings>

namespace velk {

// The saved state in an INI file of its own that only this user can read (mode 0600 in a 0700
// directory). `sync` writes the file before it returns.
class LinuxKeyValueStore final : public KeyValueStore {
public:
    explicit LinuxKeyValueStore(const QString& filePath);

    // The file used when none is given: the app's configuration directory.
    static QString defaultFilePath();

    std::optional<QByteArray> data(const QString& key) const override;
    std::optional<QString> text(const QString& key) const override;
    void setData(const QString& key, const QByteArray& value) override;
    void setText(const QString& key, const QString& value) override;
    void sync() override;

private:
    QSettings m_settings;
};

} // namespace velk
