#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace velk {

class ListSection;

// A scrolling list of sections in the inset-grouped look (white rounded cards on the grouped
// background); forms are made the same way. A screen builds its sections once and refreshes
// them in place (ListSection). Free widgets (a note below a section) can stand between sections.
//     auto* list = new InsetGroupedList;
//     auto* summary = list->addSection();
//     auto* open = list->addSection(QStringLiteral("Open tests"));
//     open->setVisible(false);   // a section can be shown or hidden as a whole
class InsetGroupedList : public QScrollArea {
    Q_OBJECT

public:
    explicit InsetGroupedList(QWidget* parent = nullptr);

    ListSection* addSection(const QString& header = {}, const QString& footer = {});
    // Inserts at `index` among the list's items (sections and free widgets).
    ListSection* insertSection(int index, const QString& header = {}, const QString& footer = {});
    // Adds a widget of its own between the sections, aligned with the section texts.
    void addWidget(QWidget* widget);
    QList<ListSection*> sections() const;

private:
    QVBoxLayout* m_column;
};

} // namespace velk
