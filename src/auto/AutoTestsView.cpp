/*
 * Builds the automatic-tests screen and keeps it in step with two sources: the app-wide runner,
 * whose running flag drives the button and whose sentences fill the progress section, and the
 * result store, whose automated results fill the results section. The runner is fetched or created
 * on first show or first tap, and its signals then drive the refreshes; the store's signals are
 * connected at construction. Both refreshes patch existing rows rather than rebuilding them.
 */
#include "AutoTestsView.h"

#include "AutoRunner.h"
#include "results/Catalogue.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"

namespace velk {

namespace {

const QString introduction = QStringLiteral("One tap reads everything iOS lets the app measure: model, "
                                            "memory, storage speed, screen, battery, Wi-Fi, "
                                            "cellular, Bluetooth, GPS, NFC, biometrics hardware. It takes "
                                            "about 40 seconds. Plug in a charger and join "
                                            "Wi-Fi first for the best result.");
const QString runTitle = QStringLiteral("Run all automatic tests");
const QString runningTitle = QStringLiteral("Running\u2026");

// Valid only on rows of the results section: refreshResults puts nothing but ResultLine rows
// there, so the static cast holds.
qint64 rowTestId(QWidget* row) {
    return static_cast<ResultLine*>(row)->test().id;
}

} // namespace

// Walks the whole catalogue rather than the store, which gives the catalogue order that
// refreshResults relies on.
QList<qint64> automatedResultIds(const ResultStore& store) {
    QList<qint64> ids;
    for (const QTest& test : catalogue()) {
        const std::optional<TestResult> result = store.result(test.id);
        if (result && result->method == TestMethod::automated)
            ids.append(test.id);
    }
    return ids;
}

AutoTestsView::AutoTestsView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env) {
    setTitle(QStringLiteral("Automatic tests"));
    auto* list = new InsetGroupedList;

    ListSection* start = list->addSection();
    start->addRow(new Label(introduction, TextStyle::footnote));
    m_button = start->addRow(new Button(runTitle, ButtonStyle::borderedProminent));
    connect(m_button, &QAbstractButton::clicked, this, &AutoTestsView::startRun);

    m_progress = list->addSection(QStringLiteral("Progress"));
    m_progress->setVisible(false);

    m_results = list->addSection(QStringLiteral("Results so far"));
    connect(&m_env.store, &ResultStore::resultChanged, this, &AutoTestsView::refreshResults);
    connect(&m_env.store, &ResultStore::resultsReset, this, &AutoTestsView::refreshResults);
    refreshResults();

    setContent(list);
}

AutoTestsView::~AutoTestsView() = default;

void AutoTestsView::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    takeRunner();
}

void AutoTestsView::takeRunner() {
    // Show events and taps may both call this, and a second call must not connect the runner's
    // signals twice.
    if (m_runner)
        return;
    std::shared_ptr<AutoRunner>& appRunner = m_env.runs.autoRunner;
    if (!appRunner)
        appRunner = AutoRunner::create(m_env.platform);
    m_runner = appRunner;
    connect(m_runner.get(), &AutoRunner::runningChanged, this, &AutoTestsView::refreshButton);
    connect(m_runner.get(), &AutoRunner::linesChanged, this, &AutoTestsView::refreshProgress);
    // Brings the button and the progress section in line with a run that may already be under way.
    refreshButton();
    refreshProgress();
}

void AutoTestsView::startRun() {
    // Ensures there is a runner even when no show event has reached this screen yet.
    takeRunner();
    // The run goes on by itself; its task is not kept.
    m_runner->runAll(m_env.store);
}

void AutoTestsView::refreshButton() {
    const bool running = m_runner && m_runner->running();
    m_button->setText(running ? runningTitle : runTitle);
    m_button->setEnabled(!running);
}

// Sentences are only ever added, or all removed when a run starts: rows that still match stay.
void AutoTestsView::refreshProgress() {
    const QStringList& lines = m_runner->lines();
    const QList<QWidget*> rows = m_progress->rows();
    int kept = 0;
    // Counts the leading rows whose text still matches: with rows [A, B] and lines [A, B, C], kept
    // is 2 and only C is added; when a new run empties the lines, kept is 0, every row goes and
    // the section hides.
    while (kept < rows.size() && kept < lines.size() &&
           static_cast<Label*>(rows[kept])->text() == lines[kept])
        ++kept;
    for (int i = kept; i < rows.size(); ++i)
        m_progress->removeRow(rows[i]);
    for (int i = kept; i < lines.size(); ++i)
        m_progress->addRow(new Label(lines[i], TextStyle::footnote));
    m_progress->setVisible(!lines.isEmpty());
}

// Rows are kept for the tests still listed (each follows its own result); only the rows of tests
// that came or went are added or removed.
void AutoTestsView::refreshResults() {
    const QList<qint64> wanted = automatedResultIds(m_env.store);
    // The first pass drops rows of tests that no longer hold an automated result, for instance
    // after the store was reset.
    for (QWidget* row : m_results->rows()) {
        if (!wanted.contains(rowTestId(row)))
            m_results->removeRow(row);
    }
    QList<QWidget*> rows = m_results->rows();
    // The surviving rows are now an in-order subset of wanted, so one walk fills the gaps: rows
    // [51, 64] against wanted [51, 52, 64] insert 52 at index 1, then match 64.
    for (int i = 0; i < wanted.size(); ++i) {
        if (i < rows.size() && rowTestId(rows[i]) == wanted[i])
            continue;
        auto* line = new ResultLine(*catalogueTest(wanted[i]), m_env.store);
        m_results->insertRow(i, line);
        // Keeps the local copy aligned with the section so later indices compare against the right
        // row.
        rows.insert(i, line);
    }
}

} // namespace velk
