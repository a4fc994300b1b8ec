#pragma once

#include "PanicDiagnosis.h"
#include "PanicReport.h"

#include <QList>
#include <QString>

namespace velk {

struct PanicKB;

// Reading panic report files and judging them: `parse` turns one file's text into a report,
// `diagnose` combines the reports into one verdict with its steps. Both are pure functions of
// their arguments and the knowledge base; neither fails.
namespace PanicAnalyzer {

// How many matches of one signature row are looked at in one file, and how many sensor entries
// one report keeps. A real report has a handful of each; the limits keep a crafted file from
// flooding the analysis and the screen.
inline constexpr qsizetype maxMatchesPerRow = 100;
inline constexpr qsizetype maxSensorEntries = 100;

// The report of one file, `name` being the file name and `text` its whole content. The shared
// knowledge base is read only when the file is a kernel panic.
PanicReport parse(const QString& name, const QString& text);
// The same against the given knowledge base (null: none).
PanicReport parse(const QString& name, const QString& text, const PanicKB* kb);

// The captures of every row of `kb` in `panicText`, by row: group 1 (or an empty text) of each of
// the row's first maxMatchesPerRow matches, in order.
QList<QStringList> captures(const PanicKB& kb, const QString& panicText);

// The verdict over `reports`, in their order. The shared knowledge base is read only when at
// least one report is a kernel panic (for the repair procedure).
PanicDiagnosis diagnose(const QList<PanicReport>& reports);
// The same with the given knowledge base (null: none).
PanicDiagnosis diagnose(const QList<PanicReport>& reports, const PanicKB* kb);

// The lines of the report list: one per finding and one per sensor entry of a report.
QString findingLine(const PanicFinding& finding);
QString sensorLine(const PanicSensorEntry& entry);

} // namespace PanicAnalyzer

} // namespace velk
