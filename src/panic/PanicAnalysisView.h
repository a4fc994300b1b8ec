#pragma once

#include "PanicImport.h"
#include "ui/Page.h"
#include "ui/Theme.h"

#include <QList>

namespace velk {

class FileDialogs;
class InsetGroupedList;
class Label;
class ListSection;
struct PanicDiagnosis;

// The panic report analysis screen: how to export a panic report from the phone, a button that
// picks report files, and once files were read the verdict, its steps and what each file holds.
// It uses no result store and records nothing. Constructing it opens no dialog.
//     stack.push(new PanicAnalysisView(env.fileDialogs));
class PanicAnalysisView : public Page {
    Q_OBJECT

public:
    explicit PanicAnalysisView(FileDialogs& fileDialogs, QWidget* parent = nullptr);

    // The reports of the last import, how many were opened and the error line.
    const PanicImport& state() const { return m_import; }

    // The colour of the headline for a diagnosis kind.
    static SystemColor kindColor(const QString& kind);

private:
    void openFiles();
    void handleImport(const QStringList& paths);
    void refresh();
    void showDiagnosis(const PanicDiagnosis& diagnosis);
    void showReports();

    FileDialogs& m_fileDialogs;
    PanicImport m_import;

    InsetGroupedList* m_list;
    ListSection* m_errorSection;
    Label* m_error;
    ListSection* m_headlineSection;
    Label* m_headline;
    QList<ListSection*> m_stepSections;
    ListSection* m_reportsSection;
    ListSection* m_noteSection;
};

} // namespace velk
