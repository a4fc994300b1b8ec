#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace velk {

class Label;
class SectionCard;

// One section of an InsetGroupedList (or of a form): an optional header text, a white rounded
// card of rows with separators between them, and an optional footer text. Rows are any widgets;
// the section owns them and pads them (a LinkRow brings its own padding). A row that cannot grow
// sideways (a bordered Button, a fixed-size widget) sits at the leading edge.
//
// To refresh without rebuilding what the operator is using, change rows in place: hide or show a
// row (`row->setVisible(...)`; its separator follows), remove one, or clear and refill the rows
// of one section. An empty header or footer is not shown; a section whose rows are all hidden
// shows no card.
//     auto* section = list->addSection(QStringLiteral("Operator and shop"));
//     section->addRow(nameField);
//     section->setFooter(QStringLiteral("Saved with every result of this phone."));
class ListSection : public QWidget {
    Q_OBJECT

public:
    explicit ListSection(const QString& header = {}, const QString& footer = {}, QWidget* parent = nullptr);

    QString header() const;
    void setHeader(const QString& header);
    QString footer() const;
    void setFooter(const QString& footer);

    // Adds `row` (the section takes ownership) and returns it.
    template <typename RowWidget> RowWidget* addRow(RowWidget* row) {
        insertRowWidget(rowCount(), row);
        return row;
    }
    void insertRow(int index, QWidget* row);
    // Takes the row out and deletes it later (`deleteLater`), so a row may remove itself.
    void removeRow(QWidget* row);
    // Takes every row out and deletes them later.
    void clearRows();
    QList<QWidget*> rows() const;
    int rowCount() const;

    Label* headerLabel() const { return m_header; }
    Label* footerLabel() const { return m_footer; }

private:
    void insertRowWidget(int index, QWidget* row);

    Label* m_header;
    SectionCard* m_card;
    Label* m_footer;
};

} // namespace velk
