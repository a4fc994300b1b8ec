#pragma once

#include <QList>
#include <QString>
#include <QUuid>

namespace velk {

// One signature row matched in one report. `detail` is what the row's capture adds (the sensor
// tokens of a "missing_sensor" match, the daemon and its description of a "watchdog_daemon"
// match); empty for ordinary rows.
struct PanicFinding {
    QUuid id;
    QString rowId;
    QString area;
    QString kind;
    QString english;
    QString hindi; // carried, never shown
    QString action;
    QString confidence;
    QString detail;
};

// One sensor token named by a "missing_sensor" match: the token as split out of the panic text,
// the part behind it and how sure that is.
struct PanicSensorEntry {
    QString name;
    QString part;
    QString confidence;

    friend bool operator==(const PanicSensorEntry&, const PanicSensorEntry&) = default;
};

// One opened report file.
struct PanicReport {
    QUuid id;
    QString name; // the file name
    QString when; // the first 26 characters of the header's "timestamp"
    // The header's "os_version" and the body's "product", as much of each as a line shows
    // (cappedText): a crafted file may make either megabytes long, and reports are kept.
    QString os;
    QString product;
    bool isPanic = false;
    QList<PanicFinding> findings;    // in knowledge-base row order, then match order
    QList<PanicSensorEntry> sensors; // in match order, duplicates included
};

// A fresh random identifier for a report, a finding or a step.
QUuid newPanicId();

} // namespace velk
