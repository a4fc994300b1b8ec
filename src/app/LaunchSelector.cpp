/*
 * Turns the launch environment variable or the launch arguments into a selector, and turns a
 * selector into a screen and guided step. A selector beginning with the guided screen's name goes
 * to the guided flow, with the remainder parsed as a step. An exact registry name goes to that
 * screen. Anything else falls back to the automatic tests.
 */
#include "LaunchSelector.h"

#include "GuidedSteps.h"
#include "ScreenRegistry.h"

#include <algorithm>

namespace velk {

namespace {

// The step of "guided" followed by `rest`: an optional sign and one or more decimal digits and
// nothing else, within 64 bits; else 0.
int guidedStep(QStringView rest) {
    if (rest.isEmpty())
        return 0;
    QStringView digits = rest;
    // The sign is skipped only for the digit check; the parse below still reads it from `rest`.
    if (digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-'))
        digits = digits.mid(1);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return 0;
    bool ok = false;
    const qint64 number = rest.toLongLong(&ok);
    // A digit run too long for 64 bits fails here and opens the first step.
    if (!ok)
        return 0;
    // Out-of-range numbers are clamped. "guided-3" gives 0, and "guided99" gives the last step
    // when there are fewer than 100 steps.
    return int(std::clamp<qint64>(number, 0, guidedStepCount() - 1));
}

} // namespace

std::optional<QString> launchScreen(const QString& environmentValue, const QStringList& arguments) {
    if (!environmentValue.isEmpty())
        return environmentValue;
    const qsizetype flag = arguments.indexOf(QStringLiteral("-velkScreen"));
    // A flag that is the last argument has no value and gives none.
    if (flag < 0 || flag + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(flag + 1);
}

LaunchDestination destination(const QString& selector) {
    const QString& guided = screenEntry(ScreenId::Guided).selector;
    // A prefix match, so "guided", "guided2" and "guidedx" all open the guided flow; the last one
    // opens step 0.
    if (selector.startsWith(guided))
        return {ScreenId::Guided, guidedStep(QStringView(selector).mid(guided.size()))};
    for (const ScreenEntry& entry : screenRegistry()) {
        // Entries with an empty selector are never matched, even by an empty selector.
        if (!entry.selector.isEmpty() && entry.selector == selector)
            return {entry.id, 0};
    }
    return {ScreenId::AutoTests, 0};
}

} // namespace velk
