/*
 * Wraps one InspectionCard in a column without margins, so a list section can take it as a plain
 * row.
 */
#include "ManualRow.h"

#include "InspectionCard.h"

#include <QVBoxLayout>

namespace velk {

ManualRow::ManualRow(const Environment& env, const QTest& test, QWidget* parent)
    : QWidget(parent)
    , m_card(new InspectionCard(env, test)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_card);
}

} // namespace velk
