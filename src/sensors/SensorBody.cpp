/*
 * Shows one sensor card's reading by calling a read function on each refresh. It marks the test as
 * run when the card of a sensor that has already moved is shown. For an absent sensor, the absent
 * line takes the place of the reading and the caption.
 */
#include "SensorBody.h"

#include "components/AbsentPartLine.h"
#include "results/ResultStore.h"
#include "ui/Label.h"
#include "ui/Theme.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace velk {

SensorBody::SensorBody(ResultStore& store, qint64 testId, ReadFunction read, QString hint, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_testId(testId)
    , m_read(std::move(read))
    , m_hint(std::move(hint))
    , m_text(new Label({}, monospacedFont(TextStyle::footnote), color(SystemColor::label)))
    , m_caption(new Label({}, TextStyle::caption))
    , m_absent(new AbsentPartLine(store, testId)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_text);
    column->addWidget(m_caption);
    column->addWidget(m_absent);
    // The caption keeps its line when it is empty, so the card does not jump.
    m_caption->setMinimumHeight(m_caption->fontMetrics().height());
    refresh();
}

void SensorBody::refresh() {
    const Reading reading = m_read();
    const bool absent = reading.presence == SensorPresence::absent;
    m_text->setText(reading.text);
    m_text->setVisible(!absent);
    // Cards with no hint, such as proximity, keep the caption hidden; their text label alone shows
    // the state.
    m_caption->setVisible(!absent && !m_hint.isEmpty());
    if (absent) {
        // Cleared so that a stale "Movement seen" cannot reappear if the sensor later reports
        // present.
        m_caption->clear();
    } else if (reading.moved) {
        m_caption->setText(QStringLiteral("Movement seen ✓"));
        m_caption->setColor(SystemColor::green);
    } else {
        m_caption->setText(QStringLiteral("Now: ") + m_hint);
        m_caption->setColor(SystemColor::orange);
    }
    m_absent->setAbsent(absent);
}

void SensorBody::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
    // Shows sent by the window system are skipped. Only a show made by the program, such as after
    // a retest, reports movement seen earlier.
    if (!event->spontaneous() && m_read().moved)
        m_store.markRan({m_testId});
}

} // namespace velk
