#pragma once

#include <QList>
#include <QString>

namespace velk {

// One catalogue row: a test with its permanent id, its display name and its group.
struct QTest {
    qint64 id = 0;
    QString name;
    QString group;

    friend bool operator==(const QTest&, const QTest&) = default;
};

// The 78 tests the app knows, in catalogue order (ids 1 to 82 without 29, 53, 56 and 69).
const QList<QTest>& catalogue();

// The catalogue row of `id`; none for an id outside the catalogue.
const QTest* catalogueTest(qint64 id);

// The distinct groups of the catalogue, in order of first appearance.
const QStringList& catalogueGroups();

// The catalogue rows of one group, in catalogue order.
QList<QTest> testsInGroup(const QString& group);

} // namespace velk
