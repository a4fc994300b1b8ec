#pragma once

#include <QByteArray>
#include <QDir>
#include <QRandomGenerator>
#include <QString>

// Panic report files made up for the benchmarks, alike from the same seed.
namespace velk::bench {

// A kernel address as panics print them.
QByteArray hexAddress(QRandomGenerator& random);
// The first line of a report file.
QByteArray panicHeaderLine(int index);
// What a kernel panic text looks like: the panic line with one of a few signatures, machine
// state, a backtrace and the list of loaded drivers (which names every part of the phone and must
// not count as a finding).
QByteArray panicText(QRandomGenerator& random, int index);
// A JSON string member, escaped.
QByteArray jsonString(const QByteArray& text);
// A whole report file of exactly `size` bytes, padded with stackshot-like filler. With `textKey`
// "panicString" only the panic text is matched; with "string" (as forced-reset reports have) the
// whole file becomes the panic text.
QByteArray reportFile(QRandomGenerator& random, int index, qint64 size, const QByteArray& textKey,
                      const QByteArray& text);
// A report of a few KiB: the header and the panic text, nothing else.
QByteArray smallReportFile(QRandomGenerator& random, int index);
// A crafted report of about 46 KB whose panic text names 100 daemons, 100 missing sensors and 8
// more signatures: 118 findings and 100 sensor entries, all different from those of other indexes.
QByteArray craftedReportFile(QRandomGenerator& random, int index);

// Writes `bytes` to `name` in `dir` (or stops the benchmark) and returns the path.
QString writeFile(const QDir& dir, const QString& name, const QByteArray& bytes);

} // namespace velk::bench
