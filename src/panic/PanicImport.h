#pragma once

#include "PanicReport.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velk {

// What the panic analysis screen holds of its imports: the reports of the last import, how many
// were opened and the error line. The screen shows the diagnosis while `opened` is 1 or more and
// the error line while it is not empty.
class PanicImport {
public:
    static inline const QString couldNotRead = QStringLiteral("Could not read the file(s).");

    const QList<PanicReport>& reports() const { return m_reports; }
    qsizetype opened() const { return m_opened; }
    const QString& error() const { return m_error; }

    // The picker returned these files: every one that reads as UTF-8 text is parsed, in order,
    // the others are passed over. The new reports replace the earlier ones even when none could
    // be read, and then the error line says so.
    void handleImport(const QStringList& paths);

private:
    QList<PanicReport> m_reports;
    qsizetype m_opened = 0;
    QString m_error;
};

} // namespace velk
