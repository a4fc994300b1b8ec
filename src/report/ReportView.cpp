#include "ReportView.h"

#include "PairingCodeRows.h"
#include "ReportPDF.h"
#include "ReportSummary.h"
#include "SendResults.h"
#include "components/TestRowFiller.h"
#include "platform/Platform.h"
#include "results/NetworkClient.h"
#include "results/ResultStore.h"
#include "results/SaveFailureLine.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/ShareLink.h"
#include "ui/Sheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velk {

// One verdict count: the number in title 3 bold over its label in caption 2, centred, in the
// count's colour, taking an equal share of the row.
class CountChipView : public QWidget {
public:
    explicit CountChipView(const CountChip& chip)
        : m_count(new Label(QString(), TextStyle::title3))
        , m_label(new Label(chip.label, TextStyle::caption2)) {
        setObjectName(QStringLiteral("countChip.") + chip.label);
        m_count->setTextStyle(TextStyle::title3, FontWeight::bold);
        for (Label* label : {m_count, m_label}) {
            label->setAlignment(Qt::AlignHCenter);
            label->setWordWrap(false);
        }
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(m_count);
        column->addWidget(m_label);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setChip(chip);
    }

    void setChip(const CountChip& chip) {
        m_count->setText(QString::number(chip.count));
        m_count->setColor(chip.color);
        m_label->setColor(chip.color);
    }

    QString countText() const { return m_count->text(); }

private:
    Label* m_count;
    Label* m_label;
};

ReportView::ReportView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env)
    , m_list(new InsetGroupedList)
    , m_rows(new TestRowFiller(env, this)) {
    setTitle(QStringLiteral("Report"));
    // The list is in the page before its rows are made: a widget moved into another one has its
    // font and palette resolved again, and the whole tree of rows would be gone through once more.
    setContent(m_list);
    addSummarySection();
    addAttentionSections();
    addShareSection();
    addSubmitSection();
    addGroupSections();

    // Rows follow the store by themselves; the rest is refreshed here.
    connect(&m_env.store, &ResultStore::changed, this, &ReportView::refresh);
    refresh();
}

ReportView::~ReportView() = default;

TextField* ReportView::codeField() const {
    return m_pairing->field();
}

Sheet* ReportView::scannerSheet() const {
    return m_pairing->scannerSheet();
}

void ReportView::addSummarySection() {
    ListSection* section = m_list->addSection();
    m_summary = section->addRow(new Label(QString(), TextStyle::headline));
    m_saveFailure = section->addRow(new SaveFailureLine(m_env.store));

    auto* chips = new QWidget;
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    for (const CountChip& chip : countChips(m_env.store)) {
        auto* view = new CountChipView(chip);
        m_chips.append(view);
        row->addWidget(view, 1, Qt::AlignVCenter);
    }
    chips->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    section->addRow(chips);

    m_operator = section->addRow(new Label(QString(), TextStyle::footnote));
    m_condition = section->addRow(new Label(QString(), TextStyle::footnote));
}

void ReportView::addAttentionSections() {
    m_open = m_list->addSection();
    m_failed = m_list->addSection();
    m_check = m_list->addSection();
    // Their rows come first: they are at the top of the screen.
    for (ListSection* section : {m_open, m_failed, m_check})
        m_rows->setTests(section, {});
}

void ReportView::addShareSection() {
    ListSection* section = m_list->addSection(QStringLiteral("Share"));
    auto* create = section->addRow(new Button(QStringLiteral("Create PDF report")));
    connect(create, &QAbstractButton::clicked, this, &ReportView::createPdf);
    m_share = new ShareLink(QStringLiteral("Share / save the PDF"), m_env.fileDialogs);
    m_share->hide();
    section->addRow(m_share);
}

void ReportView::addSubmitSection() {
    ListSection* section = m_list->addSection(QStringLiteral("Submit to ") + m_env.network.host());

    m_pairing = new PairingCodeRows(m_env, section,
                                    QStringLiteral("6-character code from the PC (Pair phone)"), this);

    m_send = section->addRow(new Button(QStringLiteral("Send results now"), ButtonStyle::borderedProminent));
    connect(m_send, &QAbstractButton::clicked, this, &ReportView::send);
    // A send is the app's, not this screen's: one that runs on from a screen closed before is shown.
    const ResultSends& sends = resultSends(m_env);
    connect(&sends, &ResultSends::sendingChanged, this, &ReportView::refreshSendButton);
    connect(&sends, &ResultSends::finished, this, &ReportView::showSendOutcome);

    m_message = section->addRow(new Label(QString(), TextStyle::footnote));
    m_message->hide();
    connect(&m_env.store, &ResultStore::pairingCodeChanged, this, &ReportView::dropStaleCodeMessage);
}

void ReportView::addGroupSections() {
    for (const QString& group : catalogueGroups())
        m_rows->setTests(m_list->addSection(group), testsInGroup(group));
}

void ReportView::refresh() {
    const ResultStore& store = m_env.store;
    const ReportSummary summary = reportSummary(store);
    m_summary->setText(summary.text);
    m_summary->setColor(summary.color);
    const QList<CountChip> chips = countChips(store);
    for (qsizetype i = 0; i < chips.size(); ++i)
        m_chips[i]->setChip(chips[i]);
    m_operator->setText(operatorLine(store));
    m_condition->setText(conditionLine(store));

    showSection(m_open, openTestsSection(store));
    showSection(m_failed, failedTestsSection(store));
    showSection(m_check, checkTestsSection(store));

    refreshSendButton();
}

void ReportView::showSection(ListSection* section, const TestSection& content) {
    section->setHeader(content.header);
    section->setVisible(content.isShown());
    m_rows->setTests(section, content.tests);
}

void ReportView::createPdf() {
    // A failed write leaves no file to share, not the earlier one.
    m_pdf = ReportPDF::make(m_env.store, reportSummary(m_env.store).text, m_env.platform);
    m_share->setFile(m_pdf.value_or(QString()));
    m_share->setVisible(m_pdf.has_value());
}

void ReportView::send() {
    // One send at a time for the app: a send still running from an earlier screen is not doubled.
    ResultSends& sends = resultSends(m_env);
    if (sends.isSending())
        return;
    // Before the start: a send refused at once has ended when `start` returns.
    setMessage(std::nullopt, false);
    sends.start(ResultSends::Kind::report);
}

void ReportView::showSendOutcome(ResultSends::Kind kind, const SendOutcome& outcome) {
    if (kind == ResultSends::Kind::report)
        setMessage(outcome.message, outcome.ok, outcome.codeRefused);
}

bool ReportView::isSending() const {
    return resultSends(m_env).isSending();
}

void ReportView::refreshSendButton() {
    const bool sending = isSending();
    m_send->setText(sending ? QStringLiteral("Sending\u2026") : QStringLiteral("Send results now"));
    m_send->setEnabled(!sending && m_env.store.doneCount() > 0);
}

void ReportView::setMessage(const std::optional<QString>& message, bool ok, bool codeRefused) {
    m_message->setText(message.value_or(QString()));
    m_message->setColor(ok ? SystemColor::green : SystemColor::red);
    m_message->setVisible(message.has_value());
    m_messageRefusedCode = message && codeRefused;
}

void ReportView::dropStaleCodeMessage() {
    if (m_messageRefusedCode && NetworkClient::acceptsCode(m_env.store.pairingCode()))
        setMessage(std::nullopt, false);
}

} // namespace velk
