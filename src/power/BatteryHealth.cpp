/*
 * Checks the figures typed from the phone's battery settings and records the battery capacity,
 * battery health and cycle count results in the store. It returns a feedback line for the form.
 * readWholeNumber parses both figures. saveBatteryHealth rejects a bad capacity before anything is
 * recorded, so a rejected save leaves the store as it was.
 */
#include "BatteryHealth.h"

#include "results/ResultStore.h"
#include "results/TestIds.h"

namespace velk {

std::optional<qint64> readWholeNumber(const QString& text) {
    // A leading sign is skipped before the digit check, so a "+" or "-" on its own leaves nothing
    // and is rejected below.
    const qsizetype digitsFrom = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (text.size() == digitsFrom)
        return std::nullopt;
    // Any character after the sign other than an ASCII digit rejects the whole text: a space, a
    // decimal mark or a trailing '%'.
    for (qsizetype i = digitsFrom; i < text.size(); ++i)
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    // Text made only of digits can still exceed the 64-bit range; toLongLong then reports failure,
    // so twenty nines gives nullopt.
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

QString saveBatteryHealth(ResultStore& store, const QString& capacity, const QString& cycles,
                          bool serviceMessage) {
    const std::optional<qint64> cap = readWholeNumber(capacity);
    // The capacity is validated before any record call, so "0", "101" or "85%" return the prompt
    // and record nothing at all.
    if (!cap || *cap < 1 || *cap > 100)
        return QStringLiteral("Type the Maximum Capacity as a number from 1 to 100.");

    // 80 is the boundary: 79 fails both capacity and health, while 80 passes capacity.
    const bool worn = *cap < 80;
    store.record(
        TestId::batteryCapacity, worn ? TestStatus::fail : TestStatus::pass, QString::number(*cap) + u'%',
        worn ? QStringLiteral("below 80%: battery worn") : QStringLiteral("at or above 80% of design"));
    // Health fails on a worn capacity or on a service message, so capacity 75 with the toggle off
    // still fails health.
    store.record(TestId::batteryHealth, worn || serviceMessage ? TestStatus::fail : TestStatus::pass,
                 serviceMessage ? QStringLiteral("service message shown")
                                : QStringLiteral("no service message"),
                 QStringLiteral("from Settings > Battery Health"));

    // A bad cycle count never blocks the save. "-3" parses but is negative and gives inconclusive,
    // "1001" fails and "1000" passes.
    const std::optional<qint64> count = readWholeNumber(cycles);
    if (!count || *count < 0)
        store.record(TestId::cycleCount, TestStatus::inconclusive, {},
                     QStringLiteral("cycle count not entered: the PC can read it over USB"));
    else if (*count > 1000)
        store.record(TestId::cycleCount, TestStatus::fail,
                     QString::number(*count) + QStringLiteral(" cycles"),
                     QStringLiteral("above 1000 cycles"));
    else
        store.record(TestId::cycleCount, TestStatus::pass,
                     QString::number(*count) + QStringLiteral(" cycles"));
    return QStringLiteral("Saved.");
}

} // namespace velk
