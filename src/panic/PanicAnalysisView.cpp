#include "PanicAnalysisView.h"

#include "PanicAnalyzer.h"
#include "platform/OutsideText.h"
#include "ui/Button.h"
#include "ui/FileDialogs.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"

#include <QVBoxLayout>

namespace velk {

namespace {

const QString howToSteps =
    QStringLiteral("1. Settings > Privacy & Security > Analytics & Improvements > Analytics Data.\n"
                   "2. Tap a file whose name starts with panic-full (or ResetCounter).\n"
                   "3. Share button > Save to Files.\n"
                   "4. Press the button below and pick the saved file(s).");

// One opened file in the report list: its name, then a line per finding and per sensor entry.
QWidget* reportRow(const PanicReport& report) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    Label* name = new Label(shownText(report.name), TextStyle::footnote);
    name->setTextStyle(TextStyle::footnote, FontWeight::bold);
    column->addWidget(name);
    for (const PanicFinding& finding : report.findings)
        column->addWidget(new Label(PanicAnalyzer::findingLine(finding), TextStyle::caption));
    for (const PanicSensorEntry& entry : report.sensors)
        column->addWidget(new Label(PanicAnalyzer::sensorLine(entry), TextStyle::caption));
    return block;
}

// Report files first (exported panic reports; any UTF-8 text is read), every file second.
QStringList reportFileFilters() {
    return {QStringLiteral("Panic reports (*.ips *.txt)"), QStringLiteral("All files (*)")};
}

} // namespace

PanicAnalysisView::PanicAnalysisView(FileDialogs& fileDialogs, QWidget* parent)
    : Page(parent)
    , m_fileDialogs(fileDialogs)
    , m_list(new InsetGroupedList) {
    setTitle(QStringLiteral("Panic report analysis"));
    setContent(m_list);

    ListSection* howTo = m_list->addSection(QStringLiteral("How to get a panic report from this phone"));
    howTo->addRow(new Label(howToSteps, TextStyle::footnote));
    auto* open =
        howTo->addRow(new Button(QStringLiteral("Open report file(s)…"), ButtonStyle::borderedProminent));
    connect(open, &QAbstractButton::clicked, this, &PanicAnalysisView::openFiles);
    howTo->addRow(new Label(QStringLiteral("No panic-full file in Analytics Data means the phone has not "
                                           "stored a kernel panic recently."),
                            TextStyle::caption, SystemColor::secondaryLabel));

    m_errorSection = m_list->addSection();
    m_errorSection->setObjectName(QStringLiteral("panicError"));
    m_error = m_errorSection->addRow(new Label({}, TextStyle::footnote, SystemColor::red));

    m_headlineSection = m_list->addSection();
    m_headlineSection->setObjectName(QStringLiteral("panicHeadline"));
    m_headline = m_headlineSection->addRow(new Label({}, TextStyle::headline));

    m_reportsSection = m_list->addSection(QStringLiteral("Every report"));
    m_reportsSection->setObjectName(QStringLiteral("panicReports"));

    m_noteSection = m_list->addSection();
    m_noteSection->setObjectName(QStringLiteral("panicNote"));
    m_noteSection->addRow(new Label(QStringLiteral("The table is community repair knowledge, not an Apple "
                                                   "document. It names the part to inspect first; confirm "
                                                   "by testing."),
                                    TextStyle::caption, SystemColor::secondaryLabel));
    refresh();
}

SystemColor PanicAnalysisView::kindColor(const QString& kind) {
    if (kind == QLatin1String("hardware"))
        return SystemColor::red;
    if (kind == QLatin1String("software"))
        return SystemColor::orange;
    if (kind == QLatin1String("none"))
        return SystemColor::green;
    return SystemColor::blue;
}

void PanicAnalysisView::openFiles() {
    // Cancel answers nothing, and an answer comes only while this screen exists.
    m_fileDialogs.chooseFiles(this, reportFileFilters(),
                              [this](const QStringList& paths) { handleImport(paths); });
}

void PanicAnalysisView::handleImport(const QStringList& paths) {
    // Read and parsed here, on the main thread, before the state changes; every file is capped
    // in size and the analysis of one file is bounded.
    m_import.handleImport(paths);
    refresh();
}

void PanicAnalysisView::refresh() {
    m_error->setText(m_import.error());
    m_errorSection->setVisible(!m_import.error().isEmpty());

    // Rows are added while their sections are hidden and shown together afterwards, so the list
    // is laid out once and not once per row (a report can have hundreds of lines).
    const QList<ListSection*> diagnosisSections =
        QList<ListSection*>{m_headlineSection} + m_stepSections + QList{m_reportsSection, m_noteSection};
    for (ListSection* section : diagnosisSections)
        section->setVisible(false);
    for (ListSection* section : std::as_const(m_stepSections))
        section->clearRows();
    m_reportsSection->clearRows();
    if (m_import.opened() < 1)
        return;

    const PanicDiagnosis diagnosis = PanicAnalyzer::diagnose(m_import.reports());
    showDiagnosis(diagnosis);
    showReports();
    m_headlineSection->setVisible(true);
    for (qsizetype i = 0; i < diagnosis.steps.size(); ++i)
        m_stepSections[i]->setVisible(true);
    m_reportsSection->setVisible(true);
    m_noteSection->setVisible(true);
}

void PanicAnalysisView::showDiagnosis(const PanicDiagnosis& diagnosis) {
    m_headline->setText(diagnosis.headline);
    m_headline->setColor(kindColor(diagnosis.kind));

    // The step sections stand between the headline and the report list.
    while (m_stepSections.size() < diagnosis.steps.size()) {
        const int afterHeadline = int(m_list->sections().indexOf(m_headlineSection)) + 1;
        ListSection* section = m_list->insertSection(afterHeadline + int(m_stepSections.size()));
        section->setVisible(false);
        m_stepSections.append(section);
    }
    for (qsizetype i = 0; i < diagnosis.steps.size(); ++i) {
        const PanicStep& step = diagnosis.steps[i];
        m_stepSections[i]->setHeader(step.title);
        for (const QString& line : step.lines)
            m_stepSections[i]->addRow(new Label(line, TextStyle::footnote));
    }
}

void PanicAnalysisView::showReports() {
    for (const PanicReport& report : m_import.reports())
        m_reportsSection->addRow(reportRow(report));
}

} // namespace velk
