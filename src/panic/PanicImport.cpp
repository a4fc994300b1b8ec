#include "PanicImport.h"

#include "PanicAnalyzer.h"
#include "PanicFile.h"

#include <QFileInfo>

namespace velk {

void PanicImport::handleImport(const QStringList& paths) {
    m_error.clear();
    QList<PanicReport> reports;
    for (const QString& path : paths) {
        const PanicFileRead file = readPanicFile(path);
        if (file.text)
            reports.append(PanicAnalyzer::parse(QFileInfo(path).fileName(), *file.text));
    }
    m_reports = std::move(reports);
    m_opened = m_reports.size();
    if (m_reports.isEmpty())
        m_error = couldNotRead;
}

} // namespace velk
