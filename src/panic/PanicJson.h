#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <initializer_list>

namespace velk::PanicJson {

// One top-level member of a JSON object: its type and, for strings, numbers and booleans, its
// text (a string decoded, a number and a boolean as written).
struct Member {
    enum class Type { string, number, boolean, null, object, array };
    Type type = Type::null;
    QString text;
};

// The members named in `names` of the JSON document `json`, when it is an object. The whole text
// is checked to be one JSON object or array (no fragments), surrounded by whitespace only, taking
// exactly the documents QJsonDocument takes; any error, and an array, give no members. Only the named members
// are decoded, so a large report body is checked in one pass without building a tree. A repeated name keeps
// its last value.
QHash<QString, Member> objectMembers(QStringView json, std::initializer_list<QLatin1StringView> names);

} // namespace velk::PanicJson
