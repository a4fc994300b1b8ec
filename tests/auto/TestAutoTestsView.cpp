#include "auto/AutoRunner.h"
#include "auto/AutoTestsView.h"
#include "results/ResultLine.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/NavigationStack.h"

#include <QDir>
#include <QPointer>

using velk::AutoTestsView;
using velk::TestMethod;
using velk::TestStatus;

namespace {

const QString runTitle = QStringLiteral("Run all automatic tests");
const QString runningTitle = QString::fromUtf8("Running\u2026");
const QString done = QStringLiteral("Done. Now do the hands-on tests, then open the Report.");

// The ids of the rows under "Results so far", top to bottom.
QList<qint64> listedIds(const AutoTestsView& view) {
    QList<qint64> ids;
    for (QWidget* row : view.resultsSection()->rows())
        ids.append(static_cast<velk::ResultLine*>(row)->test().id);
    return ids;
}

QStringList progressTexts(const AutoTestsView& view) {
    QStringList texts;
    for (QWidget* row : view.progressSection()->rows())
        texts.append(static_cast<velk::Label*>(row)->text());
    return texts;
}

bool progressShown(const AutoTestsView& view) {
    return !view.progressSection()->isHidden();
}

// Moves virtual time on in small steps, serving the event loop (and the storage and memory tests
// on their threads), until `condition` holds.
bool stepUntil(velk::FakeClock& clock, const std::function<bool()>& condition) {
    return velk::test::waitUntil(
        [&] {
            if (condition())
                return true;
            clock.advance(50);
            return condition();
        },
        120'000);
}

// A phone whose radios answer: Bluetooth on, a location fix, a fingerprint reader in use.
void answeringPhone(velk::FakePlatform& fake) {
    fake.clock.setAutoAdvance(false);
    fake.bluetooth.setReport(velk::BluetoothState::poweredOn, 100);
    fake.location.status = velk::LocationAuthorizationStatus::authorizedWhenInUse;
    fake.location.setFix(12.4, 1800);
    fake.biometrics.type = velk::BiometryType::touchID;
    fake.biometrics.canEvaluate = true;
}

} // namespace

class TestAutoTestsView : public QObject {
    Q_OBJECT

private slots:
    void beforeTheFirstRunOnlyStoredAutomatedResultsAreListed() {
        velk::TestEnvironment t;
        t.store.record(65, TestStatus::pass, "1170 x 2532", "", TestMethod::automated);
        t.store.record(4, TestStatus::pass, "", "", TestMethod::automated); // a touch test
        t.store.record(39, TestStatus::pass, "", "", TestMethod::operatorConfirmed);
        AutoTestsView view(t.env);
        QCOMPARE(view.title(), QStringLiteral("Automatic tests"));
        QVERIFY(!view.runner()); // made when first shown, not before
        view.resize(390, 844);
        view.show();
        QVERIFY(view.runner());

        QCOMPARE(view.runButton()->text(), runTitle);
        QCOMPARE(view.runButton()->buttonStyle(), velk::ButtonStyle::borderedProminent);
        QVERIFY(view.runButton()->isEnabled());
        QVERIFY(!progressShown(view));
        QCOMPARE(view.resultsSection()->header(), QStringLiteral("Results so far"));
        QCOMPARE(listedIds(view), velk::automatedResultIds(t.store));
        const QList<qint64> listed = listedIds(view);
        QCOMPARE(QSet<qint64>(listed.cbegin(), listed.cend()), (QSet<qint64>{4, 65}));

        // The list follows the store: a new automated result comes in at its place, a result that
        // the operator confirmed goes, the rest stay as they are.
        const QPointer<QWidget> row65 = view.resultsSection()->rows().value(listedIds(view).indexOf(65));
        t.store.record(54, TestStatus::pass, "iPhone", "", TestMethod::automated);
        t.store.record(4, TestStatus::fail, "", "", TestMethod::operatorConfirmed);
        QCOMPARE(listedIds(view), velk::automatedResultIds(t.store));
        QVERIFY(!listedIds(view).contains(4));
        QVERIFY(listedIds(view).contains(54));
        QVERIFY(row65);
        QCOMPARE(view.resultsSection()->rows().value(listedIds(view).indexOf(65)), row65.data());
        t.store.resetAll();
        QVERIFY(listedIds(view).isEmpty());
    }

    void aRunFromTheButton() {
        velk::TestEnvironment t;
        answeringPhone(t.fake);
        auto* screen = new AutoTestsView(t.env);
        const AutoTestsView& view = *screen;
        velk::NavigationStack stack(screen);
        stack.resize(390, 844);
        stack.show();
        velk::AutoRunner* runner = view.runner();

        view.runButton()->click();
        // Steps 1 to 5 ran at once; the run now waits for the battery.
        QVERIFY(runner->running());
        QCOMPARE(view.runButton()->text(), runningTitle);
        QVERIFY(!view.runButton()->isEnabled());
        QVERIFY(progressShown(view));
        QCOMPARE(progressTexts(view),
                 (QStringList{"Identity, RAM and storage read", "Display refresh rate and resolution read"}));
        QCOMPARE(listedIds(view), velk::automatedResultIds(t.store));
        QCOMPARE(listedIds(view).size(), 5);
        const QPointer<QWidget> firstLine = view.progressSection()->rows().constFirst();
        const QPointer<QWidget> firstRow = view.resultsSection()->rows().constFirst();

        // A second tap while running changes nothing.
        view.runButton()->click();
        QCOMPARE(progressTexts(view).size(), 2);

        // Sentences and rows come in as the run goes on; the earlier ones stay as they are.
        QVERIFY(stepUntil(t.fake.clock, [&] { return progressTexts(view).contains("Bluetooth read"); }));
        QVERIFY(runner->running());
        QVERIFY(listedIds(view).contains(63));
        QVERIFY(!listedIds(view).contains(44));
        QCOMPARE(view.progressSection()->rows().constFirst(), firstLine.data());
        QVERIFY(view.resultsSection()->rows().contains(firstRow.data()));

        QVERIFY(stepUntil(t.fake.clock, [&] { return !runner->running(); }));
        QCOMPARE(view.runButton()->text(), runTitle);
        QVERIFY(view.runButton()->isEnabled());
        QCOMPARE(progressTexts(view), runner->lines());
        QCOMPARE(progressTexts(view).size(), 10);
        QCOMPARE(progressTexts(view).last(), done);
        QCOMPARE(listedIds(view), velk::automatedResultIds(t.store));
        QCOMPARE(listedIds(view).size(), 31);
        QCOMPARE(t.store.result(39)->value, QStringLiteral("Touch ID ready"));

        // A picture of the screen after a run, for a person to look at.
        const QString directory = QCoreApplication::applicationDirPath();
        QCoreApplication::processEvents(); // pending layouts
        QCoreApplication::processEvents();
        QVERIFY(stack.grab().save(QDir(directory).filePath("auto-tests.png")));
        stack.resize(390, 3400);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(stack.grab().save(QDir(directory).filePath("auto-tests-whole.png")));

        // A second run on the same screen empties the progress list first.
        t.fake.clock.setAutoAdvance(true);
        QList<qsizetype> sizes;
        connect(runner, &velk::AutoRunner::linesChanged, this, [&] { sizes << progressTexts(view).size(); });
        view.runButton()->click();
        QVERIFY(velk::test::waitUntil([&] { return !runner->running(); }, 120'000));
        QCOMPARE(sizes.value(0), 0);
        QCOMPARE(progressTexts(view).size(), 10);
    }

    void aResultTheOperatorConfirmedIsNotListed() {
        velk::TestEnvironment t;
        t.fake.clock.setAutoAdvance(true);
        t.store.record(39, TestStatus::fail, "", "did not read", TestMethod::operatorConfirmed);
        AutoTestsView view(t.env);
        view.show();
        view.runButton()->click();
        QVERIFY(velk::test::waitUntil([&] { return !view.runner()->running(); }, 120'000));
        // Tests 39 and 40 were left to the operator.
        QCOMPARE(listedIds(view).size(), 29);
        QVERIFY(!listedIds(view).contains(39));
        QVERIFY(!listedIds(view).contains(40));
        QCOMPARE(t.store.result(39)->observation, QStringLiteral("did not read"));
    }

    // The screen goes in the middle of a run; the run does not, and every screen shown later (a
    // link, guided step 2 entered again) shows that run and cannot start a second one.
    void aScreenShownAnewShowsTheRunGoingOn() {
        velk::TestEnvironment t;
        answeringPhone(t.fake);
        auto* home = new velk::Page;
        velk::NavigationStack stack(home);
        stack.resize(390, 844);
        stack.show();
        auto* first = new AutoTestsView(t.env);
        stack.push(first);
        QVERIFY(first->runner());
        const QPointer<velk::AutoRunner> runner = first->runner();
        first->runButton()->click();
        QVERIFY(stepUntil(t.fake.clock, [&] { return t.store.result(43).has_value(); }));

        const QPointer<AutoTestsView> closed = first;
        QVERIFY(stack.pop());
        QVERIFY(velk::test::waitUntil([&] { return closed.isNull(); }));
        QVERIFY(runner);
        QVERIFY(runner->running());

        auto* second = new AutoTestsView(t.env);
        stack.push(second);
        QCOMPARE(second->runner(), runner.data());
        QCOMPARE(second->runButton()->text(), runningTitle);
        QVERIFY(!second->runButton()->isEnabled());
        QVERIFY(progressShown(*second));
        QCOMPARE(progressTexts(*second), runner->lines());
        QVERIFY(listedIds(*second).size() >= 25);
        const QStringList linesWhenOpened = runner->lines();
        second->runButton()->click(); // disabled
        runner->runAll(t.store);      // refused while a run is going on
        QCOMPARE(runner->lines(), linesWhenOpened);

        // The run ends once, recording each of the 31 tests once; the screen follows it.
        QVERIFY(stepUntil(t.fake.clock, [&] { return !runner->running(); }));
        QCOMPARE(t.store.results().size(), 31);
        for (const velk::TestResult& result : t.store.results())
            QCOMPARE(result.method, TestMethod::automated);
        QCOMPARE(t.fake.settings.syncCount(), 31);
        QCOMPARE(listedIds(*second).size(), 31);
        QCOMPARE(progressTexts(*second), runner->lines());
        QCOMPARE(progressTexts(*second).size(), 10);
        QCOMPARE(second->runButton()->text(), runTitle);
        QCOMPARE(t.fake.bluetooth.centralsAlive(), 0);
        QCOMPARE(t.fake.location.events.last(), QStringLiteral("released"));

        // A third screen, after the run: the same runner, idle, with the last run's sentences.
        auto* third = new AutoTestsView(t.env);
        stack.push(third);
        QCOMPARE(third->runner(), runner.data());
        QVERIFY(third->runButton()->isEnabled());
        QCOMPARE(progressTexts(*third).size(), 10);
    }
};

VELK_TEST_MAIN(TestAutoTestsView)
#include "TestAutoTestsView.moc"
