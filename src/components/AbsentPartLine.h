#pragma once

#include "ui/Label.h"

namespace velk {

class ResultStore;

// The line a test card shows while the platform reports its part (or the service it needs)
// absent, in the secondary colour. While it is shown for an absent part the test counts as
// exercised, so that the operator can record N/A or a failure; it is hidden while the part is
// there (or not known yet).
class AbsentPartLine : public Label {
    Q_OBJECT

public:
    // The line of a part for which the test has no words of its own.
    static QString defaultText();

    AbsentPartLine(ResultStore& store, qint64 testId, const QString& text = defaultText(),
                   QWidget* parent = nullptr);

    bool absent() const { return m_absent; }
    void setAbsent(bool absent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Marks the test again after "Retest" or a reset took its mark away.
    void markWhileShown();

    ResultStore& m_store;
    qint64 m_testId;
    bool m_absent = false;
};

} // namespace velk
