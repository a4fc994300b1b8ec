/*
 * Builds a page whose LazyGroupedList has a fixed set of sections, all created in the constructor.
 * Every later update only shows or hides those sections and replaces their row generators. Opening
 * files goes through FileDialogs to handleImport, which starts a PanicImportRun. Its progress
 * signal refreshes the reading line. Its finish moves the reports and the diagnosis into the page
 * state, and then showReading and showAnalysis redraw everything. Each row generator captures
 * copies of what it shows.
 */
#include "PanicAnalysisView.h"

#include "PanicAnalyzer.h"
#include "platform/OutsideText.h"
#include "ui/Button.h"
#include "ui/FileDialogs.h"
#include "ui/LazyGroupedList.h"

namespace velk {

namespace {

const QString howToSteps =
    QStringLiteral("1. Settings > Privacy & Security > Analytics & Improvements > Analytics Data.\n"
                   "2. Tap a file whose name starts with panic-full (or ResetCounter).\n"
                   "3. Share button > Save to Files.\n"
                   "4. Press the button below and pick the saved file(s).");

// The most steps a diagnosis has.
constexpr int stepCount = 5;

ListLine line(const QString& text, const QFont& font, SystemColor colour = SystemColor::label) {
    return {text, font, color(colour)};
}

ListRow textRow(const QString& text, TextStyle style, SystemColor colour = SystemColor::label) {
    return {{line(text, textFont(style), colour)}};
}

// One opened file in the report list: its name, then a line per finding and per sensor entry.
ListRow reportRow(const PanicReport& report) {
    ListRow row;
    // One line for the name, plus one per finding and one per sensor entry.
    row.lines.reserve(1 + report.findings.size() + report.sensors.size());
    row.lines.append(line(shownText(report.name), textFont(TextStyle::footnote, FontWeight::bold)));
    for (const PanicFinding& finding : report.findings)
        row.lines.append(line(PanicAnalyzer::findingLine(finding), textFont(TextStyle::caption)));
    for (const PanicSensorEntry& entry : report.sensors)
        row.lines.append(line(PanicAnalyzer::sensorLine(entry), textFont(TextStyle::caption)));
    return row;
}

// Report files first (exported panic reports; any UTF-8 text is read), every file second.
QStringList reportFileFilters() {
    return {QStringLiteral("Panic reports (*.ips *.txt)"), QStringLiteral("All files (*)")};
}

} // namespace

PanicAnalysisView::PanicAnalysisView(FileDialogs& fileDialogs, QWidget* parent)
    : Page(parent)
    , m_fileDialogs(fileDialogs)
    , m_list(new LazyGroupedList)
    , m_open(new Button(QStringLiteral("Open report file(s)…"), ButtonStyle::borderedProminent, this)) {
    setTitle(QStringLiteral("Panic report analysis"));
    setContent(m_list);

    const int howTo = m_list->addSection(QStringLiteral("How to get a panic report from this phone"));
    // Three rows: 0 is the steps, 1 is the open button, 2 is the note.
    m_list->setRows(howTo, 3, [this](qsizetype index) {
        if (index == 1)
            return ListRow{{}, m_open};
        if (index == 0)
            return textRow(howToSteps, TextStyle::footnote);
        return textRow(QStringLiteral("No panic-full file in Analytics Data means the phone has not stored a "
                                      "kernel panic recently."),
                       TextStyle::caption, SystemColor::secondaryLabel);
    });
    connect(m_open, &QAbstractButton::clicked, this, &PanicAnalysisView::openFiles);

    // Sections appear in the order they are added, and each one starts empty until showReading or
    // showAnalysis fills it.
    m_readingSection = m_list->addSection({}, QStringLiteral("panicReading"));
    m_errorSection = m_list->addSection({}, QStringLiteral("panicError"));
    m_headlineSection = m_list->addSection({}, QStringLiteral("panicHeadline"));
    // Step sections are made up front because sections are added only in this constructor.
    for (int i = 0; i < stepCount; ++i)
        m_stepSections.append(m_list->addSection());
    m_reportsSection = m_list->addSection(QStringLiteral("Every report"), QStringLiteral("panicReports"));
    m_noteSection = m_list->addSection({}, QStringLiteral("panicNote"));
    m_list->setRows(m_noteSection, 1, [](qsizetype) {
        return textRow(
            QStringLiteral("The table is community repair knowledge, not an Apple document. It names "
                           "the part to inspect first; confirm by testing."),
            TextStyle::caption, SystemColor::secondaryLabel);
    });
    // With no run and no import yet, these calls hide the reading, error, step, headline, report
    // and note sections.
    showReading();
    showAnalysis();
}

PanicAnalysisView::~PanicAnalysisView() = default;

SystemColor PanicAnalysisView::kindColor(const QString& kind) {
    if (kind == QLatin1String("hardware"))
        return SystemColor::red;
    if (kind == QLatin1String("software"))
        return SystemColor::orange;
    if (kind == QLatin1String("none"))
        return SystemColor::green;
    // Any kind not named above falls back to blue.
    return SystemColor::blue;
}

QString PanicAnalysisView::readingLine(qsizetype done, qsizetype total) {
    return QStringLiteral("Reading ") + QString::number(done) + QStringLiteral(" of ") +
           QString::number(total) + QStringLiteral(" reports\u2026");
}

void PanicAnalysisView::openFiles() {
    // Cancel answers nothing, and an answer comes only while this screen exists.
    m_fileDialogs.chooseFiles(this, reportFileFilters(),
                              [this](const QStringList& paths) { handleImport(paths); });
}

void PanicAnalysisView::handleImport(const QStringList& paths) {
    // A later pick replaces one still being read.
    m_import.clearError();
    // Replacing m_run destroys the earlier run, and its connections go with it, so its results
    // never arrive. The shown analysis is kept until the new run finishes.
    m_run = std::make_unique<PanicImportRun>(paths);
    connect(m_run.get(), &PanicImportRun::progressed, this, &PanicAnalysisView::showReading);
    connect(m_run.get(), &PanicImportRun::finished, this, &PanicAnalysisView::readingDone);
    showReading();
}

void PanicAnalysisView::readingDone() {
    // The run is let go once control is back in the event loop: this runs inside its signal.
    PanicImportRun* run = m_run.release();
    run->deleteLater();
    m_import.finish(run->reports());
    m_diagnosis = run->diagnosis();
    showReading();
    showAnalysis();
    emit imported();
}

void PanicAnalysisView::showReading() {
    m_list->setSectionShown(m_readingSection, m_run != nullptr);
    // The text is built here, so the generator holds a string and not a pointer to the run.
    const QString reading = m_run ? readingLine(m_run->done(), m_run->total()) : QString();
    m_list->setRows(m_readingSection, m_run ? 1 : 0, [reading](qsizetype) {
        return textRow(reading, TextStyle::footnote, SystemColor::secondaryLabel);
    });
    const QString error = m_import.error();
    m_list->setSectionShown(m_errorSection, !error.isEmpty());
    m_list->setRows(m_errorSection, error.isEmpty() ? 0 : 1,
                    [error](qsizetype) { return textRow(error, TextStyle::footnote, SystemColor::red); });
}

void PanicAnalysisView::showAnalysis() {
    // The analysis is shown only when at least one file was opened and a diagnosis exists.
    const bool shown = m_import.opened() >= 1 && m_diagnosis;
    const qsizetype steps = shown ? m_diagnosis->steps.size() : 0;
    for (int i = 0; i < stepCount; ++i) {
        const int section = m_stepSections[i];
        m_list->setSectionShown(section, i < steps);
        if (i >= steps) {
            // A hidden step section also loses its rows and generator.
            m_list->setRows(section, 0, {});
            continue;
        }
        // Each section's rows hold their own (shared, read-only) copy of what they show, so that
        // a row made while the next import replaces the state shows the old one, never a freed one.
        const PanicStep& step = std::as_const(*m_diagnosis).steps[i];
        m_list->setHeader(section, step.title);
        m_list->setRows(section, step.lines.size(), [lines = step.lines](qsizetype index) {
            return textRow(lines[index], TextStyle::footnote);
        });
    }
    for (int section : {m_headlineSection, m_reportsSection, m_noteSection})
        m_list->setSectionShown(section, shown);
    if (!shown) {
        m_list->setRows(m_headlineSection, 0, {});
        m_list->setRows(m_reportsSection, 0, {});
        return;
    }
    m_list->setRows(m_headlineSection, 1,
                    [headline = m_diagnosis->headline, colour = kindColor(m_diagnosis->kind)](qsizetype) {
                        return textRow(headline, TextStyle::headline, colour);
                    });
    // The reports are copied into the generator, so its rows stay valid after a later import
    // replaces m_import.
    m_list->setRows(m_reportsSection, m_import.reports().size(),
                    [reports = m_import.reports()](qsizetype index) { return reportRow(reports[index]); });
}

} // namespace velk
