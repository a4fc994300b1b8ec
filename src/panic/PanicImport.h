#pragma once

#include "PanicDiagnosis.h"
#include "PanicReport.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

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
    // be read, and then the error line says so. Everything happens before it returns.
    void handleImport(const QStringList& paths);

    // The same in two halves, for an import read elsewhere: the error line goes when the picker
    // answers, and the reports of the files that could be read come when they are all read.
    void clearError() { m_error.clear(); }
    void finish(QList<PanicReport> reports);

    // One picked file parsed, or none when it cannot be read as UTF-8 text.
    static std::optional<PanicReport> readReport(const QString& path);

private:
    QList<PanicReport> m_reports;
    qsizetype m_opened = 0;
    QString m_error;
};

// One import read on the thread pool, so that the main thread never waits for a file: every
// picked file is read and parsed (several at once), then the reports that could be read are
// diagnosed. `progressed` says how many files are done; `finished` comes once, on the main
// thread, after which `reports()` and `diagnosis()` hold the outcome. Deleting the run drops its
// outcome; files not yet begun are not read.
class PanicImportRun : public QObject {
    Q_OBJECT

public:
    explicit PanicImportRun(const QStringList& paths, QObject* parent = nullptr);
    ~PanicImportRun() override;

    qsizetype total() const { return m_total; }
    qsizetype done() const { return m_done; }
    bool isFinished() const { return m_finished; }
    // The reports of the files that could be read, in the order picked; empty until finished.
    const QList<PanicReport>& reports() const { return m_reports; }
    // Their diagnosis; none until finished, and none when no file could be read.
    const std::optional<PanicDiagnosis>& diagnosis() const { return m_diagnosis; }

signals:
    void progressed();
    void finished();

private:
    void read();
    void diagnosed();

    qsizetype m_total;
    qsizetype m_done = 0;
    bool m_finished = false;
    QFutureWatcher<std::optional<PanicReport>> m_reading;
    QFutureWatcher<PanicDiagnosis> m_diagnosing;
    QList<PanicReport> m_reports;
    std::optional<PanicDiagnosis> m_diagnosis;
};

} // namespace velk
