#pragma once

#include "PanicImport.h"
#include "ui/Page.h"
#include "ui/Theme.h"

#include <memory>
#include <optional>

namespace velk {

class Button;
class FileDialogs;
class LazyGroupedList;

// The panic report analysis screen: how to export a panic report from the phone, a button that
// picks report files, and once files were read the verdict, its steps and what each file holds.
// The files are read, parsed and diagnosed on the thread pool while the screen says how far that
// is; the earlier analysis stays until the new one is done. Its rows are made as they come into
// sight, so a thousand reports cost what one screenful costs. It uses no result store and records
// nothing. Constructing it opens no dialog.
//     stack.push(new PanicAnalysisView(env.fileDialogs));
class PanicAnalysisView : public Page {
    Q_OBJECT

public:
    explicit PanicAnalysisView(FileDialogs& fileDialogs, QWidget* parent = nullptr);
    ~PanicAnalysisView() override;

    // The reports of the last import, how many were opened and the error line.
    const PanicImport& state() const { return m_import; }
    // The verdict shown, over the reports of the last import.
    const std::optional<PanicDiagnosis>& diagnosis() const { return m_diagnosis; }
    // The files of the last pick are still being read.
    bool isReading() const { return m_run != nullptr; }
    LazyGroupedList* list() const { return m_list; }

    // The colour of the headline for a diagnosis kind.
    static SystemColor kindColor(const QString& kind);
    // "Reading 3 of 10 reports…"
    static QString readingLine(qsizetype done, qsizetype total);

signals:
    // An import has been read and is shown.
    void imported();

private:
    void openFiles();
    void handleImport(const QStringList& paths);
    void readingDone();
    void showReading();
    void showAnalysis();

    FileDialogs& m_fileDialogs;
    PanicImport m_import;
    std::optional<PanicDiagnosis> m_diagnosis;
    std::unique_ptr<PanicImportRun> m_run;

    LazyGroupedList* m_list;
    Button* m_open;
    int m_readingSection;
    int m_errorSection;
    int m_headlineSection;
    QList<int> m_stepSections;
    int m_reportsSection;
    int m_noteSection;
};

} // namespace velk
