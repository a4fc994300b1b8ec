#include "LaunchSelector.h"

#include <QHash>
#include <algorithm>

namespace velk {

namespace {

constexpr int lastGuidedStep = 13;

// The step of "guided" followed by `rest`: an optional sign and one or more decimal digits and
// nothing else, within 64 bits; else 0.
int guidedStep(QStringView rest) {
    if (rest.isEmpty())
        return 0;
    QStringView digits = rest;
    if (digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-'))
        digits = digits.mid(1);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return 0;
    bool ok = false;
    const qint64 number = rest.toLongLong(&ok);
    if (!ok)
        return 0;
    return int(std::clamp<qint64>(number, 0, lastGuidedStep));
}

} // namespace

std::optional<QString> launchScreen(const QString& environmentValue, const QStringList& arguments) {
    if (!environmentValue.isEmpty())
        return environmentValue;
    const qsizetype flag = arguments.indexOf(QStringLiteral("-velkScreen"));
    if (flag < 0 || flag + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(flag + 1);
}

LaunchDestination destination(const QString& selector) {
    static const QString guided = QStringLiteral("guided");
    if (selector.startsWith(guided))
        return {LaunchTarget::Guided, guidedStep(QStringView(selector).mid(guided.size()))};
    static const QHash<QString, LaunchTarget> screens{
        {QStringLiteral("display"), LaunchTarget::Display},
        {QStringLiteral("camera"), LaunchTarget::Camera},
        {QStringLiteral("audio"), LaunchTarget::Audio},
        {QStringLiteral("sensors"), LaunchTarget::Sensors},
        {QStringLiteral("biometrics"), LaunchTarget::Biometrics},
        {QStringLiteral("connectivity"), LaunchTarget::Connectivity},
        {QStringLiteral("power"), LaunchTarget::Power},
        {QStringLiteral("condition"), LaunchTarget::Condition},
        {QStringLiteral("panic"), LaunchTarget::Panic},
        {QStringLiteral("report"), LaunchTarget::Report},
        {QStringLiteral("auto"), LaunchTarget::AutoTests},
        {QStringLiteral("operator"), LaunchTarget::Operator},
        {QStringLiteral("cosmetic"), LaunchTarget::Cosmetic},
    };
    return {screens.value(selector, LaunchTarget::AutoTests), 0};
}

} // namespace velk
