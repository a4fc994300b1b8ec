#pragma once

#include "ui/Label.h"

namespace velk {

class ResultStore;

// The one line of a test card whose part the platform reports absent (or the service the test
// needs): the card's own sentence, or "not present on this device: mark N/A", in the footnote font
// and the secondary colour. While it is shown for an absent part, its test is marked absent in the
// store (ResultStore::markAbsent): the card then counts as exercised, keeps Pass locked, offers
// N/A and FAIL and records this line as the value; the mark is made again after "Retest" or a
// reset. Hidden while the part is there or not known yet. The controls that need the part are the
// card's to disable beside it.
//     m_absent = new AbsentPartLine(env.store, TestId::vibration);
//     m_absent->setAbsent(run->motor() == false);
//     m_button->setEnabled(!m_absent->absent());
class AbsentPartLine : public Label {
    Q_OBJECT

public:
    // The line of a part for which the test has no words of its own.
    static QString defaultText();

    // A new line knows nothing yet: a mark left by an earlier card of the same test is taken back.
    AbsentPartLine(ResultStore& store, qint64 testId, const QString& text = defaultText(),
                   QWidget* parent = nullptr);

    bool absent() const { return m_absent; }
    // Absent: the line shows and the test is marked; otherwise (there, or not known yet) the line
    // hides and the test's absent mark is taken back.
    void setAbsent(bool absent);
    // The same with the sentence of this moment (one that names the missing part).
    void setAbsent(bool absent, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void mark();
    // After "Retest" or a reset took the mark away.
    void markAgain();

    ResultStore& m_store;
    qint64 m_testId;
    bool m_absent = false;
};

} // namespace velk
