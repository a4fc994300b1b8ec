#pragma once

#include "results/Catalogue.h"
#include "results/Environment.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace velk {

class ListSection;

// Keeps list sections of a screen in line with lists of tests, one TestRowLink per test in the
// list's order. Rows whose test left a list go at once; new rows are made from the event loop, a
// few milliseconds' worth at a time, sections in the order they were first given. So a screen
// with a hundred test rows is shown, and answers, before all of them are made, and one test that
// changes list moves one row instead of rebuilding the section.
//     m_rows = new TestRowFiller(env, this);
//     m_rows->setTests(openSection, openTestsSection(store).tests);   // at every refresh
class TestRowFiller : public QObject {
    Q_OBJECT

public:
    TestRowFiller(const Environment& env, QObject* parent = nullptr);

    void setTests(ListSection* section, const QList<QTest>& tests);
    // Every section holds its rows.
    bool isComplete() const { return !m_pump.isActive(); }

signals:
    void completed();

private:
    struct Entry {
        QPointer<ListSection> section;
        QList<QTest> tests;
        qsizetype matched = 0; // the rows before this one are in line
    };

    Entry& entryFor(ListSection* section);
    void removeStrayRows(Entry& entry);
    bool addNextRow(Entry& entry);
    void fill();

    Environment m_env;
    QList<Entry> m_entries;
    QTimer m_pump;
    // The current turn of the event loop and the rows made in it.
    QElapsedTimer m_turn;
    int m_rowsThisTurn = 0;
};

} // namespace velk
