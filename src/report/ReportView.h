#pragma once

#include "SendResults.h"
#include "results/Environment.h"
#include "ui/Page.h"

#include <QPointer>
#include <optional>

namespace velk {

class Button;
class CountChipView;
class InsetGroupedList;
class Label;
class ListSection;
class PairingCodeRows;
class SaveFailureLine;
class ShareLink;
class Sheet;
class TestRowFiller;
class TextField;
struct TestSection;

// The end of an inspection, titled "Report": whether the phone is done and sound, the verdict
// counts, the tests still open, failed or undecided (each row leads to its test), the PDF report
// to share, the send of every result to the results server with the PC's pairing code, and every
// test by group. It follows the store and writes only its pairing code (as typed, unsaved; a
// scanned code is saved at once) and its submitted flag (a send saves it). A send that is running
// when the screen closes goes on to its end and then changes only the store; while it runs, no
// screen starts another. Its test rows are made a few at a time once it is on screen
// (TestRowFiller).
class ReportView : public Page {
    Q_OBJECT

public:
    explicit ReportView(const Environment& env, QWidget* parent = nullptr);
    ~ReportView() override;

    // Whether a send of the results runs, from this screen or another.
    bool isSending() const;
    // The PDF written by the last "Create PDF report"; none before, or when that write failed.
    const std::optional<QString>& pdfFile() const { return m_pdf; }

    Label* summaryLabel() const { return m_summary; }
    // Shown while the results cannot be saved.
    SaveFailureLine* saveFailureLine() const { return m_saveFailure; }
    TextField* codeField() const;
    Button* sendButton() const { return m_send; }
    // The outcome of the last send; hidden while there is none.
    Label* messageLabel() const { return m_message; }
    ShareLink* shareLink() const { return m_share; }
    // The QR pairing sheet while it is shown.
    Sheet* scannerSheet() const;

private:
    void addSummarySection();
    void addAttentionSections();
    void addShareSection();
    void addSubmitSection();
    void addGroupSections();

    void refresh();
    void showSection(ListSection* section, const TestSection& content);
    void createPdf();
    void send();
    void showSendOutcome(ResultSends::Kind kind, const SendOutcome& outcome);
    void refreshSendButton();
    void setMessage(const std::optional<QString>& message, bool ok, bool codeRefused = false);
    void dropStaleCodeMessage();

    Environment m_env;
    InsetGroupedList* m_list;
    Label* m_summary = nullptr;
    SaveFailureLine* m_saveFailure = nullptr;
    QList<CountChipView*> m_chips;
    Label* m_operator = nullptr;
    Label* m_condition = nullptr;
    ListSection* m_open = nullptr;
    ListSection* m_failed = nullptr;
    ListSection* m_check = nullptr;
    TestRowFiller* m_rows;
    ShareLink* m_share = nullptr;
    PairingCodeRows* m_pairing = nullptr;
    Button* m_send = nullptr;
    Label* m_message = nullptr;
    bool m_messageRefusedCode = false;
    std::optional<QString> m_pdf;
};

} // namespace velk
