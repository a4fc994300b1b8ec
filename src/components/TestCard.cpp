/*
 * Builds the card shown for each test and keeps it in step with the ResultStore. testCardState
 * reduces the stored status and the run mark to one of four states. From that state, refresh
 * decides which parts show: the failure caption and Retest, or the controls, detail, note and
 * verdicts, or the lock line. The verdict buttons record through giveVerdict, which reads the
 * value function at that moment, or the absent line for an absent part. Store signals for results,
 * absent marks, runs and resets all lead to refresh.
 */
#include "TestCard.h"

#include "TestInstructions.h"
#include "results/Environment.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "results/StatusChip.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/Label.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velk {

namespace {

constexpr int spacing = 8;
constexpr int verticalInset = 6;
// The chip's own padding above its text (StatusChip).
constexpr int chipTextInset = 3;

} // namespace

// Fail outranks everything, any other stored status gives recorded, and with no status the run
// mark decides. For example, na without a run mark gives recorded, and no status with a run mark
// gives unlocked.
TestCardState testCardState(std::optional<TestStatus> status, bool exercised) {
    if (status == TestStatus::fail)
        return TestCardState::failed;
    if (status)
        return TestCardState::recorded;
    return exercised ? TestCardState::unlocked : TestCardState::locked;
}

TestCard::TestCard(const Environment& env, const QTest& test, bool allowNA, ValueFunction value,
                   TestMethod method, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_store(env.store)
    , m_test(test)
    , m_allowNA(allowNA)
    , m_value(std::move(value))
    , m_method(method)
    , m_content(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, verticalInset, 0, verticalInset);
    column->setSpacing(spacing);

    column->addWidget(makeHeader());

    // A test without an instruction gets an empty, hidden label.
    const std::optional<QString> howTo = testInstruction(test.id);
    m_howTo = new Label(howTo.value_or(QString()), TextStyle::footnote, SystemColor::secondaryLabel);
    m_howTo->setVisible(howTo.has_value());
    column->addWidget(m_howTo);

    // The failed state.
    m_failedDetail = new Label(QString(), TextStyle::caption, SystemColor::red);
    column->addWidget(m_failedDetail);
    m_retest = new Button(QStringLiteral("arrow.counterclockwise"), QStringLiteral("Retest"),
                          ButtonStyle::borderedProminent);
    m_retest->setTint(SystemColor::orange);
    m_retest->setFullWidth(true);
    connect(m_retest, &QAbstractButton::clicked, this, &TestCard::retest);
    column->addWidget(m_retest);

    // Every other state.
    m_controls = new QWidget;
    auto* controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    // A card made without content keeps its controls area hidden (see refresh).
    if (m_content)
        controls->addWidget(m_content);
    column->addWidget(m_controls);

    m_detail = new Label(QString(), TextStyle::caption, SystemColor::secondaryLabel);
    column->addWidget(m_detail);

    m_note = new TextField(QStringLiteral("Note (optional)"), TextField::Look::roundedBorder);
    m_note->setTextStyle(TextStyle::footnote);
    column->addWidget(m_note);
    column->addWidget(makeVerdictRow());

    m_locked =
        new SymbolLabel(QStringLiteral("lock.fill"),
                        QStringLiteral("Do the test above first. Pass / Fail unlock after you have done it."),
                        TextStyle::caption, SystemColor::orange);
    column->addWidget(m_locked);

    // Result and absent changes are filtered by test id, while run changes and resets refresh the
    // card whatever test they concern.
    connect(&m_store, &ResultStore::resultChanged, this, [this](qint64 id) {
        if (id == m_test.id)
            refresh();
    });
    connect(&m_store, &ResultStore::absentChanged, this, [this](qint64 id) {
        if (id == m_test.id)
            refresh();
    });
    connect(&m_store, &ResultStore::ranChanged, this, &TestCard::refresh);
    connect(&m_store, &ResultStore::resultsReset, this, &TestCard::refresh);
    refresh();
}

QWidget* TestCard::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    m_title = new Label(resultTitle(m_test), TextStyle::headline);
    row->addWidget(m_title, 1, Qt::AlignTop);

    // The chip sits on the first line of the title, text baseline on text baseline.
    m_chip = new StatusChip;
    // For example, a title ascent of 17 and a chip ascent of 13 give a top margin of 17 - 13 - 3 =
    // 1; a chip font whose ascent is larger gives 0 through qMax.
    const int titleAscent = QFontMetrics(m_title->font()).ascent();
    const int chipAscent = QFontMetrics(m_chip->font()).ascent();
    auto* chipColumn = new QVBoxLayout;
    chipColumn->setContentsMargins(0, qMax(0, titleAscent - chipAscent - chipTextInset), 0, 0);
    chipColumn->addWidget(m_chip);
    chipColumn->addStretch(1);
    row->addLayout(chipColumn);
    return header;
}

QWidget* TestCard::makeVerdictRow() {
    m_verdicts = new QWidget;
    auto* row = new QHBoxLayout(m_verdicts);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    m_verdictButtons.append(
        {TestStatus::pass, makeVerdictButton(QStringLiteral("Pass"), TestStatus::pass, SystemColor::green)});
    m_verdictButtons.append(
        {TestStatus::fail, makeVerdictButton(QStringLiteral("Fail"), TestStatus::fail, SystemColor::red)});
    // Made always: a card without N/A offers it while its part is absent.
    m_verdictButtons.append(
        {TestStatus::na, makeVerdictButton(QStringLiteral("N/A"), TestStatus::na, SystemColor::gray)});
    // The buttons sit in pass, fail, N/A order and share the row's width equally (stretch 1).
    for (const auto& [status, button] : m_verdictButtons)
        row->addWidget(button, 1, Qt::AlignVCenter);
    return m_verdicts;
}

// A bordered button in the verdict's colour; it turns prominent while it is the stored verdict.
Button* TestCard::makeVerdictButton(const QString& title, TestStatus status, SystemColor tint) {
    auto* button = new Button(title, ButtonStyle::bordered);
    button->setTint(tint);
    button->setTextStyle(TextStyle::subheadline, FontWeight::bold);
    button->setFullWidth(true);
    button->setCornerRadius(8);
    // Each button captures its own status, so one giveVerdict serves all three.
    connect(button, &QAbstractButton::clicked, this, [this, status] { giveVerdict(status); });
    return button;
}

QString TestCard::note() const {
    return m_note->text();
}

Button* TestCard::verdictButton(TestStatus status) const {
    // The N/A button always exists, but it is returned only while N/A is offered: allowNA, or an
    // absent mark in the store.
    if (status == TestStatus::na && !naOffered())
        return nullptr;
    for (const auto& [buttonStatus, button] : m_verdictButtons)
        if (buttonStatus == status)
            return button;
    return nullptr;
}

bool TestCard::naOffered() const {
    return m_allowNA || m_store.absentLine(m_test.id);
}

void TestCard::giveVerdict(TestStatus status) {
    // A part that is not there was not tested: no pass, and the absent line says why.
    if (const std::optional<QString> absent = m_store.absentLine(m_test.id)) {
        if (status != TestStatus::pass)
            m_store.record(m_test.id, status, *absent, m_note->text(), TestMethod::operatorConfirmed);
        return;
    }
    // The value of this moment: a live reading is read now, not when the card was made.
    const QString value = m_value ? m_value() : QString();
    m_store.record(m_test.id, status, value, m_note->text(), m_method);
}

void TestCard::retest() {
    // The note is emptied so that an old note is not recorded with the next verdict. Once the
    // store's change reaches refresh, the state follows from the run mark alone.
    m_note->clear();
    m_store.clear(m_test.id);
}

void TestCard::refresh() {
    const std::optional<TestStatus> status = m_store.status(m_test.id);
    m_state = testCardState(status, m_store.hasRun(m_test.id));
    m_chip->setStatus(status);
    const QString detail = resultCaption(m_store.result(m_test.id));

    const bool failed = m_state == TestCardState::failed;
    m_failedDetail->setText(detail);
    // A failed card shows the caption in red above Retest, and other states show it in grey below
    // the controls, so it appears in only one place.
    m_failedDetail->setVisible(failed && !detail.isEmpty());
    m_retest->setVisible(failed);

    m_controls->setVisible(!failed && m_content != nullptr);
    m_detail->setText(detail);
    m_detail->setVisible(!failed && !detail.isEmpty());
    // The note and verdicts show only once the test was run or a verdict is stored; a locked card
    // shows the lock line instead, and a failed card shows neither.
    const bool open = m_state == TestCardState::unlocked || m_state == TestCardState::recorded;
    m_note->setVisible(open);
    m_verdicts->setVisible(open);
    m_locked->setVisible(m_state == TestCardState::locked);

    // While the part is absent, Pass stays disabled and N/A is shown even on cards made without
    // allowNA; the button of the stored verdict turns prominent.
    const bool absent = m_store.absentLine(m_test.id).has_value();
    for (const auto& [buttonStatus, button] : m_verdictButtons) {
        button->setButtonStyle(status == buttonStatus ? ButtonStyle::borderedProminent
                                                      : ButtonStyle::bordered);
        if (buttonStatus == TestStatus::pass)
            button->setEnabled(!absent);
        else if (buttonStatus == TestStatus::na)
            button->setVisible(naOffered());
    }
}

} // namespace velk
