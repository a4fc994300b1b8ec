/*
 * Keeps the fingers that are down in landing order, derives the numbered discs and the counts from
 * them, and records the test once. Each touch callback updates m_live. Then report sets the
 * current count and raises the best. The first time the best reaches required, a pass is recorded;
 * otherwise quit records the best count as a fail.
 */
#include "MultiTouch.h"

#include "results/ResultStore.h"

#include <algorithm>

namespace velk {

MultiTouch::MultiTouch(ResultStore& store)
    : m_store(store) {}

void MultiTouch::touchesBegan(const QList<Touch>& touches) {
    for (const Touch& touch : touches) {
        auto live =
            std::find_if(m_live.begin(), m_live.end(), [&](const Touch& l) { return l.id == touch.id; });
        if (live != m_live.end())
            live->position = touch.position;
        else
            m_live.push_back({touch.id, touch.position});
    }
    redraw();
}

void MultiTouch::touchesMoved(const QList<Touch>& touches) {
    for (const Touch& touch : touches) {
        auto live =
            std::find_if(m_live.begin(), m_live.end(), [&](const Touch& l) { return l.id == touch.id; });
        if (live != m_live.end())
            live->position = touch.position;
    }
    redraw();
}

void MultiTouch::touchesEnded(const QList<TouchId>& ids) {
    for (const TouchId& id : ids) {
        // Discs are not renumbered here. With fingers 1, 2 and 3 down and 2 lifted, the discs read
        // 1 and 3 until the next landing or move renumbers them 1 and 2.
        std::erase_if(m_live, [&](const Touch& l) { return l.id == id; });
        std::erase_if(m_dots, [&](const Dot& d) { return d.id == id; });
    }
    report(int(m_live.size()));
}

void MultiTouch::cancelAll() {
    m_live.clear();
    m_dots.clear();
    report(0);
}

void MultiTouch::redraw() {
    // Numbered in landing order, which `m_live` keeps: a finger keeps its number while it moves.
    m_dots.clear();
    int number = 0;
    for (const Touch& live : m_live)
        m_dots.push_back({live.id, ++number, live.position});
    report(int(m_live.size()));
}

void MultiTouch::report(int count) {
    m_current = count;
    // The best count only grows; a lower or equal count changes only the current one.
    if (count <= m_maxSeen)
        return;
    m_maxSeen = count;
    if (m_maxSeen >= required && !m_recorded) {
        m_done = true;
        recordResult();
    }
}

void MultiTouch::quit() {
    // One verdict per presentation: after the pass, or a second time, nothing is recorded.
    if (!m_recorded)
        recordResult();
}

void MultiTouch::recordResult() {
    // Set first, so neither report nor quit can record a second verdict.
    m_recorded = true;
    const bool pass = m_maxSeen >= required;
    m_store.markRan({5});
    m_store.record(5, pass ? TestStatus::pass : TestStatus::fail,
                   QString::number(m_maxSeen) + QStringLiteral(" simultaneous touches"),
                   pass ? QStringLiteral("5 or more fingers registered at once")
                        : QStringLiteral("fewer than 5 registered"),
                   TestMethod::automated);
}

QString MultiTouch::countText() const {
    return QStringLiteral("now: ") + QString::number(m_current) + QStringLiteral("   best: ") +
           QString::number(m_maxSeen);
}

QString MultiTouch::bannerText() const {
    return QStringLiteral("TEST COMPLETE\nPASS: ") + QString::number(m_maxSeen) +
           QStringLiteral(" simultaneous touches");
}

QString MultiTouch::buttonTitle() const {
    if (m_done)
        return QStringLiteral("Done");
    // For example "Quit (record 3)" until the automatic pass, then "Done".
    return QStringLiteral("Quit (record ") + QString::number(m_maxSeen) + u')';
}

} // namespace velk
