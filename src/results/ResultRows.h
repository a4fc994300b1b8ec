#pragma once

#include <QList>

namespace velk {

class ResultLine;
class ResultStore;

// The result row of the first catalogue test with `id`; none (null) when the catalogue has no
// such test. The caller takes the row (a section's addRow).
ResultLine* resultLine(qint64 id, ResultStore& store);

// The result rows of a fixed list of test ids, one per id in the list's order (an id the
// catalogue lacks gives no row). The caller takes the rows.
//     for (ResultLine* row : resultRows({51, 52, 54, 77, 78}, env.store))
//         section->addRow(row);
QList<ResultLine*> resultRows(const QList<qint64>& ids, ResultStore& store);

} // namespace velk
