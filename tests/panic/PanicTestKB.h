/*
 * Builds small knowledge-base JSON objects for panic tests and turns them into a velk::PanicKB.
 * row makes one table entry, sensor one sensor-to-part mapping, and document wraps rows, sensors,
 * daemons and a procedure under fixed keys. kb serialises that object and parses it with
 * PanicKB::fromJson.
 */
#pragma once

#include "panic/PanicKB.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Small knowledge bases written for a test.
namespace panictest {

// Only id and regex must be given; an empty area or action is filled from the id, so row("x",
// "re") gives area "x area" and action "x action", while severity and confidence are fixed.
inline QJsonObject row(const QString& id, const QString& regex,
                       const QString& kind = QStringLiteral("hardware"), const QString& area = QString(),
                       const QString& action = QString()) {
    return QJsonObject{{"id", id},
                       {"regex", regex},
                       {"area", area.isEmpty() ? id + QStringLiteral(" area") : area},
                       {"severity", "high"},
                       {"kind", kind},
                       {"english", id + QStringLiteral(" explained")},
                       {"hindi", id + QStringLiteral(" hi")},
                       {"action", action.isEmpty() ? id + QStringLiteral(" action") : action},
                       {"confidence", "medium"}};
}

inline QJsonObject sensor(const QString& part, const QString& confidence = QStringLiteral("high")) {
    return QJsonObject{{"part", part}, {"confidence", confidence}, {"note", "n"}};
}

inline QJsonObject document(const QJsonArray& rows, const QJsonObject& sensors = {},
                            const QJsonObject& daemons = {}, const QStringList& procedure = {}) {
    return QJsonObject{{"rows", rows},
                       {"sensors", sensors},
                       {"daemons", daemons},
                       {"procedure", QJsonArray::fromStringList(procedure)}};
}

// Decodes a document that the test wrote to be valid; throws when it is not.
inline velk::PanicKB kb(const QJsonObject& document) {
    return velk::PanicKB::fromJson(QJsonDocument(document).toJson()).value();
}

} // namespace panictest
