#include "TestRowFiller.h"

#include "TestLinks.h"
#include "ui/ListSection.h"

#include <QHash>

namespace velk {

namespace {

// How long one turn of the event loop makes rows. Showing and laying them out afterwards costs
// about twice as much again; the screen stays well within its budget.
constexpr qint64 turnNs = 4'000'000;

TestRowLink* testRow(QWidget* row) {
    return qobject_cast<TestRowLink*>(row);
}

} // namespace

TestRowFiller::TestRowFiller(const Environment& env, QObject* parent)
    : QObject(parent)
    , m_env(env) {
    m_pump.setInterval(0);
    connect(&m_pump, &QTimer::timeout, this, [this] {
        m_turn.restart();
        m_rowsThisTurn = 0;
        fill();
    });
}

void TestRowFiller::setTests(ListSection* section, const QList<QTest>& tests) {
    Entry& entry = entryFor(section);
    entry.tests = tests;
    entry.matched = 0;
    removeStrayRows(entry);
    // New rows come from the event loop, also the first ones: a screen being made is put on the
    // screen first, and the rows it gets there cost no second pass over every widget.
    if (!m_pump.isActive())
        m_pump.start();
}

TestRowFiller::Entry& TestRowFiller::entryFor(ListSection* section) {
    for (Entry& entry : m_entries)
        if (entry.section == section)
            return entry;
    m_entries.append({section, {}, 0});
    return m_entries.last();
}

void TestRowFiller::removeStrayRows(Entry& entry) {
    if (!entry.section)
        return;
    QHash<qint64, qsizetype> position;
    for (qsizetype i = 0; i < entry.tests.size(); ++i)
        position.insert(entry.tests[i].id, i);
    // What stays is in the list's order: a row of another test, or out of order, goes.
    qsizetype last = -1;
    for (QWidget* row : entry.section->rows()) {
        const TestRowLink* link = testRow(row);
        const auto at = link ? position.constFind(link->test().id) : position.cend();
        if (at == position.cend() || *at <= last) {
            entry.section->removeRow(row);
            continue;
        }
        last = *at;
    }
}

bool TestRowFiller::addNextRow(Entry& entry) {
    if (!entry.section)
        return false;
    const QList<QWidget*> rows = entry.section->rows();
    for (; entry.matched < entry.tests.size(); ++entry.matched) {
        const qsizetype i = entry.matched;
        const TestRowLink* row = i < rows.size() ? testRow(rows[i]) : nullptr;
        if (row && row->test().id == entry.tests[i].id)
            continue;
        entry.section->insertRow(int(i), new TestRowLink(m_env, entry.tests[i]));
        ++entry.matched;
        return true;
    }
    return false;
}

void TestRowFiller::fill() {
    for (Entry& entry : m_entries) {
        for (;;) {
            // At least one row every turn, so the rows always come.
            if (m_rowsThisTurn > 0 && m_turn.nsecsElapsed() >= turnNs)
                return;
            if (!addNextRow(entry))
                break;
            ++m_rowsThisTurn;
        }
    }
    m_pump.stop();
    emit completed();
}

} // namespace velk
