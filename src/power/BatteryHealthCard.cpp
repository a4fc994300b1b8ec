/*
 * Builds the battery health form: two numeric fields, a service-message toggle, a save button, a
 * feedback label and one result line for each of the three battery tests. Pressing save passes the
 * current field texts and the toggle state to saveBatteryHealth, which validates and records them.
 * The returned line goes into the feedback label. The result lines are bound to the environment's
 * store, so they show what that save recorded.
 */
#include "BatteryHealthCard.h"

#include "BatteryHealth.h"
#include "results/Catalogue.h"
#include "results/Environment.h"
#include "results/ResultLine.h"
#include "results/TestIds.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/Label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velk {

BatteryHealthCard::BatteryHealthCard(const Environment& env, QWidget* parent)
    : QWidget(parent)
    , m_cap(new TextField(QStringLiteral("Maximum capacity %"), TextField::Look::roundedBorder))
    , m_cycles(new TextField(QStringLiteral("Cycle count"), TextField::Look::roundedBorder))
    , m_service(new Toggle(QStringLiteral("Phone shows 'Service' / 'Important battery message'")))
    , m_save(new Button(QStringLiteral("Save battery health"), ButtonStyle::borderedProminent))
    , m_msg(new Label({}, TextStyle::footnote)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* instruction = new Label(
        QStringLiteral(
            "1. Settings > Battery > Battery Health & Charging.  2. Type Maximum Capacity %. 3. Cycle "
            "count: Settings > General > About > Cycle Count (iOS 17+) or Battery Health."),
        TextStyle::footnote, SystemColor::secondaryLabel);
    instruction->setWordWrap(true);
    column->addWidget(instruction);

    auto* fields = new QHBoxLayout;
    for (TextField* field : {m_cap, m_cycles}) {
        // This is only a hint to on-screen keyboards; pasted or typed non-digits can still arrive,
        // and readWholeNumber rejects them.
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        fields->addWidget(new CaptionedField(field), 1, Qt::AlignTop);
    }
    column->addLayout(fields);
    column->addWidget(m_service);
    column->addWidget(m_save, 0, Qt::AlignLeft);

    // Plain text keeps the feedback line from being read as rich-text markup.
    m_msg->setTextFormat(Qt::PlainText);
    m_msg->setWordWrap(true);
    // The label stays hidden until a save produces a message.
    m_msg->setVisible(false);
    column->addWidget(m_msg);

    // catalogueTest's result is dereferenced directly, so each of these ids must exist in the
    // catalogue.
    for (qint64 id : {TestId::batteryHealth, TestId::batteryCapacity, TestId::cycleCount})
        column->addWidget(new ResultLine(*catalogueTest(id), env.store));

    // The click lambda captures this store by reference, so the environment's store must outlive
    // the card.
    ResultStore& store = env.store;
    connect(m_save, &QAbstractButton::clicked, this, [this, &store] {
        m_msg->setText(saveBatteryHealth(store, m_cap->text(), m_cycles->text(), m_service->isChecked()));
        // Every return path of saveBatteryHealth yields a non-empty line, so the label becomes
        // visible after the first save and stays visible.
        m_msg->setVisible(!m_msg->text().isEmpty());
    });
}

} // namespace velk
