/*
 * Strips every "iPhone" and parses the first non-empty comma piece; empty pieces are skipped, so
 * "iPhone,7" reads 7 and "iPhone" alone gives none.
 */
#include "ModelNumber.h"

#include "results/NumberText.h"

#include <QStringList>

namespace velk {

std::optional<qint64> modelNumber(const QString& machineIdentifier) {
    QString rest = machineIdentifier;
    rest.remove(QStringLiteral("iPhone"), Qt::CaseSensitive);
    const QStringList pieces = rest.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return decimalInteger(pieces.constFirst());
}

} // namespace velk
