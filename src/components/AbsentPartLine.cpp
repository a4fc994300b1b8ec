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
    connect(&m_store, &ResultStore::ranChanged, this, &AbsentPartLine::markWhileShown);
    connect(&m_store, &ResultStore::resultsReset, this, &AbsentPartLine::markWhileShown);
}

void AbsentPartLine::setAbsent(bool absent) {
    m_absent = absent;
    setVisible(absent);
    markWhileShown();
}

void AbsentPartLine::showEvent(QShowEvent* event) {
    Label::showEvent(event);
    markWhileShown();
}

void AbsentPartLine::markWhileShown() {
    if (m_absent && isVisible() && !m_store.hasRun(m_testId))
        m_store.markRan({m_testId});
}

} // namespace velk
