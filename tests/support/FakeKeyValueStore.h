#pragma once

#include "platform/KeyValueStore.h"

#include <QHash>
#include <QVariant>

namespace velk {

// Saved state in memory; a test can read and plant entries, count the syncs and make them fail.
class FakeKeyValueStore final : public KeyValueStore {
public:
    std::optional<QByteArray> data(const QString& key) const override;
    std::optional<QString> text(const QString& key) const override;
    void setData(const QString& key, const QByteArray& value) override { m_values.insert(key, value); }
    void setText(const QString& key, const QString& value) override { m_values.insert(key, value); }
    SaveOutcome sync() override {
        ++m_syncCount;
        return {m_syncFailure};
    }

    void remove(const QString& key) { m_values.remove(key); }
    bool contains(const QString& key) const { return m_values.contains(key); }
    int syncCount() const { return m_syncCount; }
    // Every sync from now on fails with this reason; none: they succeed again.
    void setSyncFailure(std::optional<QString> reason) { m_syncFailure = std::move(reason); }

private:
    QHash<QString, QVariant> m_values;
    int m_syncCount = 0;
    std::optional<QString> m_syncFailure;
};

} // namespace velk
