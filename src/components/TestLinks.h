#pragma once

#include "results/Catalogue.h"
#include "results/Environment.h"
#include "results/TestStatus.h"
#include "ui/LinkRow.h"

#include <functional>
#include <optional>

namespace velk {

class Label;
class ResultLine;

// The screen where a test is done, chosen by its catalogue group and id.
ScreenId testScreen(qint64 testId);

// The hint under a test row that leads to its screen: "Not done: tap to test" for a test without
// a result, "Tap to test again" for a failed, inconclusive or blocked one; none (empty) for a test
// that passed, is not applicable or unsupported, which is then no link.
QString testRowHint(std::optional<TestStatus> status);

// A test's result row that always leads to a screen its user chooses.
class TestLink : public LinkRow {
    Q_OBJECT

public:
    TestLink(const Environment& env, const QTest& test, std::function<Page*()> destination,
             QWidget* parent = nullptr);

    ResultLine* line() const { return m_line; }

private:
    ResultLine* m_line;
};

// A test's result row that, while the test still needs attention, leads to the screen where the
// test is done, with an orange hint; otherwise it is the plain row. It follows the store.
class TestRowLink : public LinkRow {
    Q_OBJECT

public:
    TestRowLink(const Environment& env, const QTest& test, QWidget* parent = nullptr);

    const QTest& test() const { return m_test; }
    ResultLine* line() const { return m_line; }
    Label* hint() const { return m_hint; }

private:
    void refresh();

    Environment m_env;
    QTest m_test;
    ResultLine* m_line;
    Label* m_hint;
};

} // namespace velk
