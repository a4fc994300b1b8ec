#pragma once

#include <QDBusVariant>
#include <QMetaType>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace velk {

// A value from a D-Bus reply or signal, unwrapped from its variant: `value` when it holds exactly
// the type `T` ("b" is bool, "s" QString, "u" uint, "i" int, "d" double, "o" QDBusObjectPath, ...);
// none when it is missing or of another type, so a service that sends "no" where a boolean is due
// is treated as one that sent nothing.
template <typename T> std::optional<T> dbusValue(const QVariant& value) {
    const QVariant inner = value.metaType() == QMetaType::fromType<QDBusVariant>()
                               ? value.value<QDBusVariant>().variant()
                               : value;
    if (inner.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return inner.value<T>();
}

// The property `name` of `properties` (a GetAll reply or a PropertiesChanged map) as `T`.
template <typename T> std::optional<T> dbusProperty(const QVariantMap& properties, const QString& name) {
    const auto found = properties.constFind(name);
    if (found == properties.constEnd())
        return std::nullopt;
    return dbusValue<T>(*found);
}

} // namespace velk
