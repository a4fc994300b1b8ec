/*
 * Turns catalogue test ids into result rows. resultRows calls resultLine for each id and passes
 * over ids the catalogue lacks.
 */
#include "ResultRows.h"

#include "Catalogue.h"
#include "ResultLine.h"

namespace velk {

ResultLine* resultLine(qint64 id, ResultStore& store) {
    const QTest* test = catalogueTest(id);
    return test ? new ResultLine(*test, store) : nullptr;
}

QList<ResultLine*> resultRows(const QList<qint64>& ids, ResultStore& store) {
    QList<ResultLine*> rows;
    for (qint64 id : ids) {
        if (ResultLine* row = resultLine(id, store))
            rows << row;
    }
    return rows;
}

} // namespace velk
