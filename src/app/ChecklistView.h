#pragma once

#include "report/SendResults.h"
#include "results/Environment.h"
#include "ui/Page.h"

#include <QHash>
#include <QPointer>

namespace velk {

class Button;
class Label;
class LinkRow;
class ListSection;
class PairingCodeRows;
class SaveFailureLine;
class Sheet;
class TestRowFiller;
class TextField;

// The home screen: how many tests have a result, the workflow links, the tests that need
// attention, one entry per test group with its progress, and a send of every result to the
// results server with the PC's pairing code. The rows of the tests that need attention are made
// a few at a time (TestRowFiller).
class ChecklistView final : public Page {
    Q_OBJECT

public:
    explicit ChecklistView(const Environment& env, QWidget* parent = nullptr);
    ~ChecklistView() override;

    Label* progressLabel() const { return m_progress; }
    // Shown while the results cannot be saved.
    SaveFailureLine* saveFailureLine() const { return m_saveFailure; }
    ListSection* attentionSection() const { return m_attention; }
    LinkRow* groupLink(const QString& group) const { return m_groupLinks.value(group); }
    Label* groupCount(const QString& group) const { return m_groupCounts.value(group); }
    TextField* codeField() const;
    Button* sendButton() const { return m_send; }
    Label* errorLabel() const { return m_error; }
    Label* submittedLabel() const { return m_submittedLine; }
    Sheet* scannerSheet() const;
    // Whether a send of the results runs, from this screen or another.
    bool isSubmitting() const;

private:
    void addWorkflowSection();
    void addAttentionSection();
    void addGroupSections();
    void addSubmitSection();
    void refresh();
    void refreshAttention();
    Page* groupScreen(const QString& group) const;
    void submitAll();
    void showSubmitOutcome(ResultSends::Kind kind, const SendOutcome& outcome);
    void refreshSendButton();

    Environment m_env;
    class InsetGroupedList* m_list;
    Label* m_progress = nullptr;
    SaveFailureLine* m_saveFailure = nullptr;
    ListSection* m_attention = nullptr;
    TestRowFiller* m_rows;
    QHash<QString, LinkRow*> m_groupLinks;
    QHash<QString, Label*> m_groupCounts;
    PairingCodeRows* m_pairing = nullptr;
    Button* m_send = nullptr;
    Label* m_error = nullptr;
    bool m_errorRefusedCode = false;
    Label* m_submittedLine = nullptr;
};

} // namespace velk
