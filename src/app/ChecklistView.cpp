/*
 * Builds the home screen's list in a fixed order of sections, then keeps it current by calling
 * refresh at every store change. The constructor adds the workflow links, an empty attention
 * section, one link per catalogue group and the submit rows. Refresh rewrites the progress line,
 * the attention rows, each group's count and the send button. Sends go through the shared
 * ResultSends, so this screen only starts a checklist send and shows outcomes of that kind.
 */
#include "ChecklistView.h"

#include "AppScreens.h"
#include "Checklist.h"
#include "ManualChecklistView.h"
#include "ScreenRegistry.h"
#include "components/TestRowFiller.h"
#include "platform/Platform.h"
#include "report/PairingCodeRows.h"
#include "report/SendResults.h"
#include "results/NetworkClient.h"
#include "results/ResultStore.h"
#include "results/SaveFailureLine.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/LinkRow.h"
#include "ui/ListSection.h"
#include "ui/Sheet.h"

#include <QHBoxLayout>

namespace velk {

ChecklistView::ChecklistView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env)
    , m_list(new InsetGroupedList)
    , m_rows(new TestRowFiller(env, this)) {
    setTitle(QStringLiteral("VELK Diagnostics"));
    // The list is in the page before its rows are made: a widget moved into another one has its
    // font and palette resolved again, and the whole tree of rows would be gone through once more.
    setContent(m_list);
    // Refresh reads m_attention and the hashes filled by addGroupSections, so all four sections
    // must exist before the first refresh below.
    addWorkflowSection();
    addAttentionSection();
    addGroupSections();
    addSubmitSection();

    // The labels start empty; this first refresh fills them before any change arrives.
    connect(&m_env.store, &ResultStore::changed, this, &ChecklistView::refresh);
    refresh();
}

ChecklistView::~ChecklistView() = default;

TextField* ChecklistView::codeField() const {
    return m_pairing->field();
}

Sheet* ChecklistView::scannerSheet() const {
    return m_pairing->scannerSheet();
}

void ChecklistView::addWorkflowSection() {
    ListSection* section = m_list->addSection();
    m_progress = section->addRow(new Label(QString(), TextStyle::subheadline, SystemColor::secondaryLabel));
    m_saveFailure = section->addRow(new SaveFailureLine(m_env.store));

    auto* guided = new LinkRow(
        new Label(QStringLiteral("Start guided QC (all tests, step by step)"), TextStyle::headline));
    guided->setDestination([this] { return makeAppScreen(ScreenId::Guided, m_env); });
    section->addRow(guided);

    // Each link builds its page only when followed; the helper captures the section by reference,
    // so it is used only within this method.
    const auto link = [&](const QString& title, std::function<Page*()> destination) {
        auto* row = section->addRow(new LinkRow(title));
        row->setDestination(std::move(destination));
    };
    link(QStringLiteral("Run automatic tests only"), [this] { return m_env.screen(ScreenId::AutoTests); });
    link(QStringLiteral("Operator and shop"), [this] { return makeAppScreen(ScreenId::Operator, m_env); });
    link(QStringLiteral("Phone condition (cosmetic)"),
         [this] { return makeAppScreen(ScreenId::Condition, m_env); });
    link(QStringLiteral("Panic report analysis (hardware or software?)"),
         [this] { return makeAppScreen(ScreenId::Panic, m_env); });
    link(QStringLiteral("Report, PDF and submit"), [this] { return makeAppScreen(ScreenId::Report, m_env); });

    auto* reset = section->addRow(new Button(QStringLiteral("Start a new phone (clear results)")));
    reset->setTint(SystemColor::red);
    // The button calls the store directly, with no confirmation step in this view.
    connect(reset, &QAbstractButton::clicked, &m_env.store, &ResultStore::resetAll);
}

void ChecklistView::addAttentionSection() {
    m_attention = m_list->addSection();
}

void ChecklistView::addGroupSections() {
    for (const QString& group : catalogueGroups()) {
        ListSection* section = m_list->addSection(group);
        // The link's content is the group name, stretched, beside a count label that refresh fills
        // and recolours, kept by group name in m_groupCounts.
        auto* label = new QWidget;
        auto* row = new QHBoxLayout(label);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new Label(group), 1);
        auto* count = new Label(QString(), TextStyle::body, SystemColor::secondaryLabel);
        count->setWordWrap(false);
        row->addWidget(count);
        auto* link = section->addRow(new LinkRow(label));
        // The group is captured by value so the link still opens its own group's screen after the
        // loop ends.
        link->setDestination([this, group] { return groupScreen(group); });
        m_groupLinks.insert(group, link);
        m_groupCounts.insert(group, count);
    }
}

void ChecklistView::addSubmitSection() {
    ListSection* section = m_list->addSection(QStringLiteral("Submit to ") + m_env.network.host());

    m_pairing =
        new PairingCodeRows(m_env, section, QStringLiteral("6-character pairing code from the PC"), this);

    m_send = section->addRow(new Button(QStringLiteral("Submit all recorded results")));
    connect(m_send, &QAbstractButton::clicked, this, &ChecklistView::submitAll);
    const ResultSends& sends = resultSends(m_env);
    // The button's text follows sends started from any screen, because the signal comes from the
    // shared sends object.
    connect(&sends, &ResultSends::sendingChanged, this, &ChecklistView::refreshSendButton);
    connect(&sends, &ResultSends::finished, this, &ChecklistView::showSubmitOutcome);

    m_error = section->addRow(new Label(QString(), TextStyle::footnote, SystemColor::red));
    m_error->hide();
    // An error from a refused pairing code hides once the store holds a code the client accepts;
    // other errors stay until the next submit.
    connect(&m_env.store, &ResultStore::pairingCodeChanged, this, [this] {
        if (m_errorRefusedCode && NetworkClient::acceptsCode(m_env.store.pairingCode()))
            m_error->hide();
    });
    m_submittedLine = section->addRow(new Label(
        QStringLiteral("Submitted. On the PC, in the Devices / Reports page, press 'Sync now' to pull "
                       "these results in."),
        TextStyle::footnote, SystemColor::green));
    m_submittedLine->hide();
}

void ChecklistView::refresh() {
    const ResultStore& store = m_env.store;
    m_progress->setText(progressLine(store));
    refreshAttention();
    for (const QString& group : catalogueGroups()) {
        const GroupProgress progress = groupProgress(store, group);
        // Relies on catalogueGroups giving the same groups as when addGroupSections made a count
        // label for each.
        Label* count = m_groupCounts.value(group);
        count->setText(progress.text());
        // Green when done equals total, which also holds for a group with no tests (0/0).
        count->setColor(progress.complete() ? SystemColor::green : SystemColor::secondaryLabel);
    }
    refreshSendButton();
}

void ChecklistView::refreshAttention() {
    const QList<QTest> tests = needsAttention(m_env.store);
    const bool shown = showsNeedsAttention(m_env.store);
    m_attention->setVisible(shown);
    m_attention->setHeader(needsAttentionHeader(tests.size()));
    // A hidden section has no rows: before the first result every test is open, and those rows
    // would be most of what the first window costs. The rows follow their own tests.
    m_rows->setTests(m_attention, shown ? tests : QList<QTest>());
}

Page* ChecklistView::groupScreen(const QString& group) const {
    if (const ScreenEntry* entry = screenOfGroup(group))
        return m_env.screen(entry->id);
    // A group with no registry screen opens the manual checklist for that group.
    return new ManualChecklistView(m_env, group);
}

void ChecklistView::submitAll() {
    // One send at a time for the app; this one leaves the store's submitted flag alone and saves
    // nothing.
    ResultSends& sends = resultSends(m_env);
    if (sends.isSending())
        return;
    // Before the start: a send refused at once has ended when `start` returns.
    m_error->hide();
    sends.start(ResultSends::Kind::checklist);
}

void ChecklistView::showSubmitOutcome(ResultSends::Kind kind, const SendOutcome& outcome) {
    // Outcomes of other kinds of send, started from other screens, are ignored here.
    if (kind != ResultSends::Kind::checklist)
        return;
    if (outcome.ok) {
        m_submittedLine->show();
    } else {
        m_error->setText(outcome.message);
        m_error->show();
        // Remembered so the pairing-code handler knows it may hide this error.
        m_errorRefusedCode = outcome.codeRefused;
    }
}

bool ChecklistView::isSubmitting() const {
    return resultSends(m_env).isSending();
}

void ChecklistView::refreshSendButton() {
    const bool submitting = isSubmitting();
    m_send->setText(submitting ? QStringLiteral("Submitting...")
                               : QStringLiteral("Submit all recorded results"));
    // Disabled while a send runs and while no test has a result yet.
    m_send->setEnabled(!submitting && m_env.store.doneCount() > 0);
}

} // namespace velk
