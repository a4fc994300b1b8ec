/*
 * Ties a footnote label to the store's absent mark of one test. setAbsent shows or hides the line
 * and marks or unmarks the test, but mark writes only while the line is both absent and visible.
 * showEvent marks again on becoming visible. When the store's mark for this test changes or
 * results are reset, markAgain restores the mark if it is gone.
 */
#include "AbsentPartLine.h"

#include "results/ResultStore.h"

namespace velk {

QString AbsentPartLine::defaultText() {
    return QStringLiteral("not present on this device: mark N/A");
}

AbsentPartLine::AbsentPartLine(ResultStore& store, qint64 testId, const QString& text, QWidget* parent)
    : Label(text, TextStyle::footnote, SystemColor::secondaryLabel, parent)
    , m_store(store)
    , m_testId(testId) {
    setVisible(false);
    m_store.unmarkAbsent(m_testId);
    connect(&m_store, &ResultStore::absentChanged, this, [this](qint64 id) {
        if (id == m_testId)
            markAgain();
    });
    connect(&m_store, &ResultStore::resultsReset, this, &AbsentPartLine::markAgain);
}

void AbsentPartLine::setAbsent(bool absent) {
    setAbsent(absent, text());
}

void AbsentPartLine::setAbsent(bool absent, const QString& text) {
    setText(text);
    m_absent = absent;
    setVisible(absent);
    if (absent)
        mark();
    else
        m_store.unmarkAbsent(m_testId);
}

void AbsentPartLine::showEvent(QShowEvent* event) {
    Label::showEvent(event);
    mark();
}

void AbsentPartLine::mark() {
    // A line set absent inside a hidden page is not marked until its showEvent.
    if (m_absent && isVisible())
        m_store.markAbsent(m_testId, text());
}

void AbsentPartLine::markAgain() {
    if (!m_store.absentLine(m_testId))
        mark();
}

} // namespace velk
