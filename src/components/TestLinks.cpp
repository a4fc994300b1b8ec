/*
 * Chooses the screen on which each test is done and builds the result rows that lead to it.
 * testScreen picks the screen by the test's catalogue group, with exceptions by id. needsAttention
 * decides whether a row acts as a link, and testRowHint gives the text shown under it. TestLink
 * wraps a ResultLine with a destination the caller supplies. TestRowLink stacks a ResultLine above
 * an orange hint and recomputes the hint and its link state whenever the store reports a change to
 * its test or a reset.
 */
#include "TestLinks.h"

#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "ui/Label.h"
#include "ui/Page.h"

#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

namespace velk {

namespace {

// A linear scan, which is enough for the short id lists used below.
bool among(qint64 id, std::initializer_list<qint64> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A test with no result yet counts as needing attention, as do fail, inconclusive and blocked. Any
// other status makes the row a plain row with no link.
bool needsAttention(std::optional<TestStatus> status) {
    return !status || *status == TestStatus::fail || *status == TestStatus::inconclusive ||
           *status == TestStatus::blocked;
}

// Stacks the line above the hint with no margins and 2 px between them. A null hint is left out,
// so the column holds only the line.
QWidget* rowContent(QWidget* line, QWidget* hint) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(line);
    if (hint)
        layout->addWidget(hint);
    return content;
}

} // namespace

// An id that is not in the catalogue has an empty group and falls through to AutoTests. For
// example, 70 is in Camera but goes to AutoTests, and 82 is in Security but goes to
// CosmeticSecurity.
ScreenId testScreen(qint64 testId) {
    const QTest* test = catalogueTest(testId);
    const QString group = test ? test->group : QString();
    if (group == QLatin1String("Display"))
        return among(testId, {64, 65}) ? ScreenId::AutoTests : ScreenId::Display;
    if (group == QLatin1String("Camera"))
        return testId == 70 ? ScreenId::AutoTests : ScreenId::Camera;
    if (group == QLatin1String("Audio"))
        return ScreenId::Audio;
    if (group == QLatin1String("Sensors"))
        return ScreenId::Sensors;
    if (group == QLatin1String("Biometrics"))
        return ScreenId::Biometrics;
    if (group == QLatin1String("Connectivity"))
        return among(testId, {49, 50, 72}) ? ScreenId::Connectivity : ScreenId::AutoTests;
    if (group == QLatin1String("Battery & Ports"))
        return among(testId, {24, 26, 28, 30, 31, 32, 66, 67, 73, 79, 80}) ? ScreenId::Power
                                                                           : ScreenId::AutoTests;
    if (group == QLatin1String("Cosmetic"))
        return testId == 58 ? ScreenId::Condition : ScreenId::CosmeticSecurity;
    if (group == QLatin1String("Security"))
        return testId == 82 ? ScreenId::CosmeticSecurity : ScreenId::AutoTests;
    return ScreenId::AutoTests;
}

QString testRowHint(std::optional<TestStatus> status) {
    if (!status)
        return QStringLiteral("Not done: tap to test");
    if (needsAttention(status))
        return QStringLiteral("Tap to test again");
    return {};
}

TestLink::TestLink(const Environment& env, const QTest& test, std::function<Page*()> destination,
                   QWidget* parent)
    : LinkRow(new ResultLine(test, env.store), parent)
    , m_line(static_cast<ResultLine*>(content())) {
    setDestination(std::move(destination));
}

TestRowLink::TestRowLink(const Environment& env, const QTest& test, QWidget* parent)
    : LinkRow(rowContent(new ResultLine(test, env.store),
                         new Label(QString(), TextStyle::caption2, SystemColor::orange)),
              parent)
    , m_env(env)
    , m_test(test)
    , m_line(content()->findChild<ResultLine*>())
    , m_hint(content()->findChild<Label*>(QString(), Qt::FindDirectChildrenOnly)) {
    // A new screen at every tap, made by the app's routing.
    setDestination([this] { return m_env.screen(testScreen(m_test.id)); });
    // Only changes to this row's test trigger a refresh, so a store update for another test does
    // no work here.
    connect(&env.store, &ResultStore::resultChanged, this, [this](qint64 id) {
        if (id == m_test.id)
            refresh();
    });
    // A reset carries no id, so it always refreshes.
    connect(&env.store, &ResultStore::resultsReset, this, &TestRowLink::refresh);
    // Sets the hint and link state at once, before any store signal arrives.
    refresh();
}

// For a test that passed, is N/A or is unsupported, the hint text is empty, the hint is hidden and
// the row stops acting as a link.
void TestRowLink::refresh() {
    const std::optional<TestStatus> status = m_env.store.status(m_test.id);
    const bool link = needsAttention(status);
    m_hint->setText(testRowHint(status));
    m_hint->setVisible(link);
    setLinkEnabled(link);
}

} // namespace velk
