/*
 * A scroll area whose content is a single column. A stretch is kept as the column's last item, and
 * every section or free widget is inserted before it, so the items stack from the top. The
 * column's count minus one is always the stretch's place. sections() picks the ListSection items
 * out of the column in order.
 */
#include "InsetGroupedList.h"

#include "ListSection.h"
#include "Theme.h"
#include "ThinScrollBar.h"

#include <QVBoxLayout>

namespace velk {

InsetGroupedList::InsetGroupedList(QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new ThinScrollBar);
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 8, 16, 24);
    m_column->setSpacing(24);
    // The stretch has to stay last: addSection and addWidget insert at count() - 1, just before
    // it.
    m_column->addStretch(1);
    setWidget(content);
    content->setAutoFillBackground(false);
    // The grouped background is set on the viewport, which shows through the content widget
    // because that widget does not fill its background.
    setBackgroundColor(viewport(), color(SystemColor::groupedBackground));
}

ListSection* InsetGroupedList::addSection(const QString& header, const QString& footer) {
    return insertSection(m_column->count() - 1, header, footer);
}

ListSection* InsetGroupedList::insertSection(int index, const QString& header, const QString& footer) {
    auto* section = new ListSection(header, footer);
    // qBound keeps the stretch last: an index past the end lands just before it, and a negative
    // index lands at 0.
    m_column->insertWidget(qBound(0, index, m_column->count() - 1), section);
    return section;
}

void InsetGroupedList::addWidget(QWidget* widget) {
    widget->setContentsMargins(16, 0, 16, 0);
    m_column->insertWidget(m_column->count() - 1, widget);
}

QList<ListSection*> InsetGroupedList::sections() const {
    QList<ListSection*> list;
    for (int i = 0; i < m_column->count(); ++i)
        if (auto* section = qobject_cast<ListSection*>(m_column->itemAt(i)->widget()))
            list.append(section);
    return list;
}

} // namespace velk
