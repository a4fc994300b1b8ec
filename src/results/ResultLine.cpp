/*
 * Builds the one-test result row: the two free functions make its title and caption texts, and the
 * widget lays them out beside a status chip and keeps them current. The constructor connects the
 * row to the store's per-result and reset signals, then calls refresh once so the row shows the
 * stored state from the start. Refresh reads status and result for its own id on every call and
 * caches neither.
 */
#include "ResultLine.h"

#include "ResultStore.h"
#include "StatusChip.h"
#include "platform/OutsideText.h"
#include "ui/Label.h"
#include "ui/LinkRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velk {

QString resultTitle(const QTest& test) {
    return QStringLiteral("#") + QString::number(test.id) + QLatin1Char(' ') + test.name;
}

QString resultCaption(const std::optional<TestResult>& result) {
    if (!result)
        return {};
    QStringList parts;
    if (!result->value.isEmpty())
        parts.append(isolatedText(result->value));
    if (!result->observation.isEmpty())
        parts.append(isolatedText(result->observation));
    // Example: value "12 ms" and observation "ok" give "12 ms · ok". With only one of them
    // non-empty, that one is given alone, with no separator.
    return parts.join(QStringLiteral(" \u00B7 "));
}

ResultLine::ResultLine(const QTest& test, ResultStore& store, QWidget* parent)
    : QWidget(parent)
    , m_test(test)
    , m_store(store)
    , m_title(new Label(resultTitle(test), TextStyle::subheadline))
    , m_chip(new StatusChip)
    , m_caption(new Label(QString(), TextStyle::caption, SystemColor::secondaryLabel)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(m_title, 1);
    first->addWidget(m_chip, 0, Qt::AlignVCenter);
    column->addLayout(first);
    column->addWidget(m_caption);
    // Its chip lines up with the chips of result rows that are links.
    setProperty(alignsWithLinksProperty, true);

    // resultChanged carries every test's changes, so the lambda keeps only its own id. With `this`
    // as context, Qt drops the connection when the row is destroyed.
    connect(&store, &ResultStore::resultChanged, this, [this](qint64 id) {
        if (id == m_test.id)
            refresh();
    });
    // A reset names no id, so every row refreshes.
    connect(&store, &ResultStore::resultsReset, this, &ResultLine::refresh);
    refresh();
}

void ResultLine::refresh() {
    m_chip->setStatus(m_store.status(m_test.id));
    const QString caption = resultCaption(m_store.result(m_test.id));
    m_caption->setText(caption);
    // An empty caption is hidden so the row takes no blank line under the title.
    m_caption->setVisible(!caption.isEmpty());
}

} // namespace velk
