/*
 * Turns picked files into reports, either all at once on the calling thread (PanicImport) or on
 * the thread pool (PanicImportRun). Both read each path with readPanicFile and parse its text
 * under the file's base name, dropping files that cannot be read. The run maps readReport over the
 * paths, collects the readable results in path order when reading finishes, then diagnoses a copy
 * of them and emits finished once.
 */
#include "PanicImport.h"

#include "PanicAnalyzer.h"
#include "PanicFile.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

namespace velk {

void PanicImport::handleImport(const QStringList& paths) {
    clearError();
    QList<PanicReport> reports;
    for (const QString& path : paths)
        if (std::optional<PanicReport> report = readReport(path))
            reports.append(std::move(*report));
    finish(std::move(reports));
}

void PanicImport::finish(QList<PanicReport> reports) {
    m_reports = std::move(reports);
    // Counts the reports parsed, not the paths picked.
    m_opened = m_reports.size();
    if (m_reports.isEmpty())
        m_error = couldNotRead;
}

std::optional<PanicReport> PanicImport::readReport(const QString& path) {
    const PanicFileRead file = readPanicFile(path);
    if (!file.text)
        return std::nullopt;
    return PanicAnalyzer::parse(QFileInfo(path).fileName(), *file.text);
}

PanicImportRun::PanicImportRun(const QStringList& paths, QObject* parent)
    : QObject(parent)
    , m_total(paths.size()) {
    connect(&m_reading, &QFutureWatcherBase::progressValueChanged, this, [this](int value) {
        m_done = value;
        emit progressed();
    });
    connect(&m_reading, &QFutureWatcherBase::finished, this, &PanicImportRun::read);
    connect(&m_diagnosing, &QFutureWatcherBase::finished, this, &PanicImportRun::diagnosed);
    m_reading.setFuture(QtConcurrent::mapped(paths, &PanicImport::readReport));
}

PanicImportRun::~PanicImportRun() {
    // Files under way finish on their own; their reports go nowhere.
    m_reading.cancel();
}

void PanicImportRun::read() {
    const QFuture<std::optional<PanicReport>> future = m_reading.future();
    // mapped keeps results in input order, so reports follow the picking order even though files
    // are read concurrently.
    for (qsizetype i = 0; i < m_total; ++i)
        if (const std::optional<PanicReport>& report = future.resultAt(int(i)))
            m_reports.append(*report);
    m_done = m_total;
    emit progressed();
    // With no readable file, no diagnosis is run and diagnosis() stays empty.
    if (m_reports.isEmpty()) {
        m_finished = true;
        emit finished();
        return;
    }
    // The lambda copies the reports, so the worker thread never touches m_reports.
    m_diagnosing.setFuture(
        QtConcurrent::run([reports = m_reports] { return PanicAnalyzer::diagnose(reports); }));
}

void PanicImportRun::diagnosed() {
    m_diagnosis = m_diagnosing.result();
    m_finished = true;
    emit finished();
}

} // namespace velk
