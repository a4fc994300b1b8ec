#pragma once

#include "results/Catalogue.h"
#include "results/TestStatus.h"
#include "ui/Theme.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace velk {

class Button;
class Label;
class ResultStore;
class StatusChip;
class SymbolLabel;
class TextField;
struct Environment;

// What a test card shows below its how-to line; it follows from the store alone.
enum class TestCardState {
    locked,   // no result, not exercised: the controls and the locked line
    unlocked, // no result, exercised: the controls, the note and the verdict buttons
    recorded, // a result other than a failure: as unlocked, with the stored detail
    failed,   // a failure: the stored detail in red and "Retest", nothing else
};

TestCardState testCardState(std::optional<TestStatus> status, bool exercised);

// The standard block of one hands-on test: "#id name" with the status chip, the how-to line,
// the screen's own controls, the stored value and observation, a note and the verdicts Pass,
// Fail and N/A. The verdicts stay locked until the test is exercised (the store's markRan) or
// holds a result. A verdict records the value function's text of that moment, the note as the
// observation and the card's method. While the store marks the test's part absent (an
// AbsentPartLine among the controls), Pass stays locked, N/A is offered even where it is not
// otherwise, and a verdict records the absent line as the value, as the operator's. The card
// refreshes itself from the store; the note is the card's own and survives every store change
// until "Retest".
//     auto* card = new TestCard(env, *catalogueTest(9), true, [meter] { return meter->levelText(); },
//                               TestMethod::operatorConfirmed, controls);
// The card takes ownership of `content` (may be null). The store must outlive the card.
class TestCard : public QWidget {
    Q_OBJECT

public:
    using ValueFunction = std::function<QString()>;

    TestCard(const Environment& env, const QTest& test, bool allowNA = true, ValueFunction value = {},
             TestMethod method = TestMethod::operatorConfirmed, QWidget* content = nullptr,
             QWidget* parent = nullptr);

    const QTest& test() const { return m_test; }
    TestCardState state() const { return m_state; }
    QString note() const;

    // The parts, for tests and screenshots.
    Label* titleLabel() const { return m_title; }
    StatusChip* chip() const { return m_chip; }
    Label* howToLabel() const { return m_howTo; }
    QWidget* content() const { return m_content; }
    Label* detailLabel() const { return m_detail; }
    Label* failedDetailLabel() const { return m_failedDetail; }
    TextField* noteField() const { return m_note; }
    // The verdict button of `status` (pass, fail or na); null for N/A while it is not offered.
    Button* verdictButton(TestStatus status) const;
    Button* retestButton() const { return m_retest; }
    SymbolLabel* lockedLine() const { return m_locked; }

private:
    QWidget* makeHeader();
    QWidget* makeVerdictRow();
    Button* makeVerdictButton(const QString& title, TestStatus status, SystemColor tint);
    bool naOffered() const;
    void giveVerdict(TestStatus status);
    void retest();
    void refresh();

    ResultStore& m_store;
    QTest m_test;
    bool m_allowNA;
    ValueFunction m_value;
    TestMethod m_method;
    TestCardState m_state = TestCardState::locked;

    Label* m_title = nullptr;
    StatusChip* m_chip = nullptr;
    Label* m_howTo = nullptr;
    Label* m_failedDetail = nullptr;
    Button* m_retest = nullptr;
    QWidget* m_controls = nullptr; // holds `m_content`, so the screen keeps its own visibility
    QWidget* m_content = nullptr;
    Label* m_detail = nullptr;
    TextField* m_note = nullptr;
    QWidget* m_verdicts = nullptr;
    QList<std::pair<TestStatus, Button*>> m_verdictButtons;
    SymbolLabel* m_locked = nullptr;
};

} // namespace velk
