#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velk {

class ResultStore;
struct Platform;

// The lines of the text report, in order, before they are cut to the page width: the header
// (summary, phone, operator and shop, date, display panel), the cosmetic defects when there are
// any, then every catalogue test by group (alphabetical) and id. Every line is one line: a line
// break inside a stored text reads as a space. A stored text that could reorder its line (right-to-
// left letters, direction controls) stands in its own bidirectional isolate.
QStringList reportLines(const ResultStore& store, const QString& summary, const Platform& platform);

// The PDF report that the report screen shares.
namespace ReportPDF {

// Writes the report as A4 pages of monospaced text to "VELK-report-<seconds since 1970>.pdf" in
// the app's temporary directory, replacing a file (or a link) of that name whole. Gives the file's
// path, or none when there is no temporary directory or the whole file could not be written.
std::optional<QString> make(const ResultStore& store, const QString& summary, const Platform& platform);

} // namespace ReportPDF

} // namespace velk
