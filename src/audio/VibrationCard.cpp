/*
 * Shows the vibration test: a button that starts the card's `VibrationRun`, and an absent line
 * driven by the run's motor answer. `refresh` reads `busy` and `motor` from the run on each
 * `changed` signal. The motor is asked for again each time the application itself shows the card.
 * The run is held by `shared_ptr` and keeps itself alive while pulsing.
 */
#include "VibrationCard.h"

#include "VibrationRun.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "ui/Button.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace velk {

VibrationCard::VibrationCard(const Environment& env, const QTest& test, QWidget* parent)
    : QWidget(parent)
    , m_run(std::make_shared<VibrationRun>(env, test.id)) {
    m_button = new Button(QString(), ButtonStyle::bordered);
    m_absent = new AbsentPartLine(env.store, test.id);
    auto* controls = new QWidget;
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_button, 0, Qt::AlignLeft);
    column->addWidget(m_absent);

    // Without a motor the absent line is the value.
    m_card = new TestCard(
        env, test, true, [] { return QStringLiteral("3 pulses"); }, TestMethod::operatorConfirmed, controls);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);

    connect(m_run.get(), &VibrationRun::changed, this, &VibrationCard::refresh);
    // `vibrate` returns at once while pulses are running.
    connect(m_button, &QAbstractButton::clicked, this, [this] { VibrationRun::vibrate(m_run); });
    refresh();
}

VibrationCard::~VibrationCard() = default;

void VibrationCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A motor may come or go between showings (a pad plugged in).
    if (!event->spontaneous())
        VibrationRun::checkMotor(m_run);
}

void VibrationCard::refresh() {
    m_button->setText(m_run->busy() ? QStringLiteral("Vibrating…") : QStringLiteral("Vibrate (3 pulses)"));
    // `motor()` equals false only once the platform has answered no. Before any answer (none), the
    // line is not absent and the button stays enabled.
    m_absent->setAbsent(m_run->motor() == false);
    m_button->setEnabled(!m_run->busy() && !m_absent->absent());
}

} // namespace velk
