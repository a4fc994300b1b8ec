#pragma once

#include "PanicRowStarts.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

namespace velk {

// Everything the panic analysis knows about kernel panic texts: the signature rows matched against
// a panic text, the part behind each sensor token of a "missing sensor" panic, the system daemons
// named by watchdog panics and the repair procedure. Read-only once loaded.
struct PanicKB {
    // One signature. `expression` is `regex` compiled once, case-insensitive; it is invalid when
    // `regex` does not compile, and such a row is never matched. `starts` are the texts its
    // matches begin with (see matchStarts), empty for an invalid row.
    struct Row {
        QString id;
        QString regex;
        QString area;
        QString severity;
        QString kind;
        QString english;
        QString hindi;
        QString action;
        QString confidence;
        QRegularExpression expression;
        QStringList starts;
    };

    struct Sensor {
        QString part;
        QString confidence;
        QString note;
    };

    QList<Row> rows;
    QHash<QString, Sensor> sensors;  // keyed by sensor token in lower case
    QHash<QString, QString> daemons; // keyed by daemon name in lower case
    QStringList procedure;
    // Where the rows can begin in a text, for all rows in one pass. Rows it was not made for (a
    // default one has none) are scanned whole.
    PanicRowStarts rowStarts;

    // The app's knowledge base, read from the resource "panic_kb.json" on the first call and kept
    // for the app's life; null when the resource is missing or malformed. A failed load is not
    // tried again.
    static const PanicKB* shared();

    // Decodes a knowledge-base document. Every member is required with its JSON type; members
    // with other names are ignored. Any missing or mistyped member gives none.
    static std::optional<PanicKB> fromJson(const QByteArray& json);
};

} // namespace velk
