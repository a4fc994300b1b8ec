#pragma once

#include "results/Catalogue.h"
#include "results/TestResult.h"

#include <QWidget>
#include <optional>

namespace velk {

class Label;
class ResultStore;
class StatusChip;

// "#" + id + " " + name, as the rows and cards head a test.
QString resultTitle(const QTest& test);
// The detail of a stored result: the non-empty ones of value and observation, in that order,
// joined by " · ", each in its own bidirectional isolate where it could reorder the caption;
// empty when there is no result or both are empty (then nothing is shown).
QString resultCaption(const std::optional<TestResult>& result);

// The one-test row: "#4 Touch grid" in subheadline with the status chip at the trailing edge,
// and under them the caption in the caption style and the secondary colour, shown only when
// not empty. It follows the store by itself (the result of its own id, and a reset of all
// results); nobody needs to refresh it. Read-only. The store must outlive the row.
//     section->addRow(new ResultLine(*catalogueTest(65), env.store));
class ResultLine : public QWidget {
    Q_OBJECT

public:
    ResultLine(const QTest& test, ResultStore& store, QWidget* parent = nullptr);

    const QTest& test() const { return m_test; }
    Label* titleLabel() const { return m_title; }
    StatusChip* chip() const { return m_chip; }
    Label* captionLabel() const { return m_caption; }

private:
    void refresh();

    QTest m_test;
    ResultStore& m_store;
    Label* m_title;
    StatusChip* m_chip;
    Label* m_caption;
};

} // namespace velk
