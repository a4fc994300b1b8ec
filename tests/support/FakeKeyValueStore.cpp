/*
 * Reads stored entries back by type: a missing key, or text read as data (or the reverse), answers
 * nothing.
 */
#include "FakeKeyValueStore.h"

namespace velk {

std::optional<QByteArray> FakeKeyValueStore::data(const QString& key) const {
    const QVariant value = m_values.value(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<QString> FakeKeyValueStore::text(const QString& key) const {
    const QVariant value = m_values.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace velk
