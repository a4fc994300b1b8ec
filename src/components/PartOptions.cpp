/*
 * Keeps one static list of the part-origin answers, built on the first call and returned by
 * reference to every caller.
 */
#include "PartOptions.h"

namespace velk {

const QStringList& partOptions() {
    static const QStringList options{
        QStringLiteral("Not checked"),
        QStringLiteral("Genuine Apple Part"),
        QStringLiteral("Genuine part (replaced by Apple)"),
        QStringLiteral("Unknown Part (not genuine)"),
        QStringLiteral("Not shown on this phone"),
    };
    return options;
}

} // namespace velk
