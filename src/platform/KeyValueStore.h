#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velk {

// How a save of the values ended: saved, or why not, in words the operator is shown ("No space
// left on device").
struct SaveOutcome {
    std::optional<QString> failure;

    explicit operator bool() const { return !failure; }
};

// Persistent data and text values under text keys: the app's saved state.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    // The value under `key` when it is held as data; none when it is missing or held as text.
    virtual std::optional<QByteArray> data(const QString& key) const = 0;
    // The value under `key` when it is held as text; none when it is missing or held as data.
    virtual std::optional<QString> text(const QString& key) const = 0;

    virtual void setData(const QString& key, const QByteArray& value) = 0;
    virtual void setText(const QString& key, const QString& value) = 0;

    // Puts every write made so far on disk before it returns, or says why they could not be saved;
    // the values stay in memory all the same.
    virtual SaveOutcome sync() = 0;
};

} // namespace velk
