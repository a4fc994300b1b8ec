/*
 * Builds a margin-free row that shows only the test's name. On every show it writes the fixed
 * verdict, with an empty value, while the store holds no status for the test.
 */
#include "ManualRowForced.h"

#include "results/Environment.h"
#include "results/ResultStore.h"
#include "ui/Label.h"

#include <QVBoxLayout>

namespace velk {

ManualRowForced::ManualRowForced(const Environment& env, qint64 testId, const QString& name,
                                 TestStatus status, const QString& observation, QWidget* parent)
    : QWidget(parent)
    , m_store(env.store)
    , m_testId(testId)
    , m_name(name)
    , m_status(status)
    , m_observation(observation) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new Label(name));
}

void ManualRowForced::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once the test has any status, from here or elsewhere, later shows write nothing.
    if (!m_store.status(m_testId))
        m_store.record(m_testId, m_status, QString(), m_observation, TestMethod::automated);
}

} // namespace velk
