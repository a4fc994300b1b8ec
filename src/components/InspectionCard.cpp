/*
 * Makes a TestCard whose controls are a done button and a "Check done" label. Pressing the button
 * marks the test as run in the store. refreshCheck swaps which of the two is visible whenever the
 * store's run marks change or are reset. The public constructor creates an empty controls widget
 * and passes it on to the private one, which lays the two out in it.
 */
#include "InspectionCard.h"

#include "results/Environment.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QVBoxLayout>

namespace velk {

InspectionCard::InspectionCard(const Environment& env, const QTest& test, QWidget* parent)
    : InspectionCard(env, test, new QWidget, parent) {}

// The value function is empty, so any verdict records an empty value, with the operatorConfirmed
// method.
InspectionCard::InspectionCard(const Environment& env, const QTest& test, QWidget* controls, QWidget* parent)
    : TestCard(env, test, true, {}, TestMethod::operatorConfirmed, controls, parent)
    , m_store(env.store)
    , m_doneButton(new Button(QStringLiteral("I have done this check"), ButtonStyle::bordered))
    , m_doneLabel(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Check done"),
                                  TextStyle::subheadline, SystemColor::green)) {
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_doneButton, 0, Qt::AlignLeft);
    column->addWidget(m_doneLabel);

    connect(m_doneButton, &QAbstractButton::clicked, this, [this] { m_store.markRan({this->test().id}); });
    connect(&m_store, &ResultStore::ranChanged, this, &InspectionCard::refreshCheck);
    connect(&m_store, &ResultStore::resultsReset, this, &InspectionCard::refreshCheck);
    refreshCheck();
}

void InspectionCard::refreshCheck() {
    const bool done = m_store.hasRun(test().id);
    m_doneButton->setVisible(!done);
    m_doneLabel->setVisible(done);
}

} // namespace velk
