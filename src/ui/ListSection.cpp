#include "ListSection.h"

#include "Label.h"
#include "LinkRow.h"
#include "Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace velk {

namespace {

constexpr int inset = 16;
constexpr qreal cornerRadius = 10;

bool explicitlyHidden(const QWidget* widget) {
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
           widget->testAttribute(Qt::WA_WState_Hidden);
}

} // namespace

// Holds one row with its padding and follows the row's own visibility.
class RowFrame : public QWidget {
public:
    explicit RowFrame(QWidget* row)
        : m_row(row) {
        auto* layout = new QHBoxLayout(this);
        const bool ownPadding = qobject_cast<LinkRow*>(row) != nullptr;
        const int trailing = row->property(alignsWithLinksProperty).toBool() ? LinkRow::trailingRoom : inset;
        layout->setContentsMargins(ownPadding ? QMargins() : QMargins(inset, 11, trailing, 11));
        layout->setSpacing(0);
        layout->addWidget(row);
        if (!(row->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag))
            layout->addStretch(1);
        if (!ownPadding)
            setMinimumHeight(44);
        if (explicitlyHidden(row))
            hide();
        row->installEventFilter(this);
    }

    QWidget* row() const { return m_row; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_row) {
            if (event->type() == QEvent::ShowToParent)
                setVisible(true);
            else if (event->type() == QEvent::HideToParent)
                setVisible(false);
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget* m_row;
};

// The white card: rows in a column, separators drawn between the visible ones.
class SectionCard : public QWidget {
public:
    SectionCard()
        : m_column(new QVBoxLayout(this)) {
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
    }

    QVBoxLayout* column() const { return m_column; }

    QList<RowFrame*> frames() const {
        QList<RowFrame*> list;
        for (int i = 0; i < m_column->count(); ++i)
            if (auto* frame = static_cast<RowFrame*>(m_column->itemAt(i)->widget()))
                list.append(frame);
        return list;
    }

    void watch(RowFrame* frame) { frame->installEventFilter(this); }

    // Takes the frame out of the card and deletes it once control is back in the event loop, so a
    // row's own button may cause its removal from its clicked().
    void release(RowFrame* frame) {
        m_column->removeWidget(frame);
        frame->removeEventFilter(this);
        frame->hide();
        frame->deleteLater();
    }

    // Runs on every row shown or hidden: it stops at the first shown row, so filling a section
    // of many rows does not cost the square of their number.
    void updateShown() {
        bool any = false;
        for (int i = 0; i < m_column->count() && !any; ++i) {
            const QWidget* frame = m_column->itemAt(i)->widget();
            any = frame && !explicitlyHidden(frame);
        }
        setVisible(any);
        update();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            updateShown();
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(SystemColor::cellBackground));
        painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.setRenderHint(QPainter::Antialiasing, false);
        RowFrame* previous = nullptr;
        for (RowFrame* frame : frames()) {
            if (frame->isHidden())
                continue;
            if (previous)
                painter.fillRect(QRect(inset, frame->geometry().top(), width() - inset, 1),
                                 color(SystemColor::separator));
            previous = frame;
        }
    }

private:
    QVBoxLayout* m_column;
};

ListSection::ListSection(const QString& header, const QString& footer, QWidget* parent)
    : QWidget(parent)
    , m_header(new Label(header, TextStyle::footnote, SystemColor::secondaryLabel))
    , m_card(new SectionCard)
    , m_footer(new Label(footer, TextStyle::footnote, SystemColor::secondaryLabel)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header->setContentsMargins(inset, 0, inset, 7);
    m_footer->setContentsMargins(inset, 7, inset, 0);
    column->addWidget(m_header);
    column->addWidget(m_card);
    column->addWidget(m_footer);
    m_header->setVisible(!header.isEmpty());
    m_footer->setVisible(!footer.isEmpty());
    m_card->setVisible(false);
}

QString ListSection::header() const {
    return m_header->text();
}

void ListSection::setHeader(const QString& header) {
    m_header->setText(header);
    m_header->setVisible(!header.isEmpty());
}

QString ListSection::footer() const {
    return m_footer->text();
}

void ListSection::setFooter(const QString& footer) {
    m_footer->setText(footer);
    m_footer->setVisible(!footer.isEmpty());
}

void ListSection::insertRow(int index, QWidget* row) {
    insertRowWidget(index, row);
}

void ListSection::insertRowWidget(int index, QWidget* row) {
    auto* frame = new RowFrame(row);
    m_card->column()->insertWidget(qBound(0, index, rowCount()), frame);
    m_card->watch(frame);
    m_card->updateShown();
    // In a section on screen Qt would show the row on a later turn of the event loop, so that rows
    // added a few at a time would all be shown and laid out in one go: shown now, each costs the
    // turn that adds it.
    if (m_card->isVisible() && !explicitlyHidden(frame))
        frame->show();
}

void ListSection::removeRow(QWidget* row) {
    for (RowFrame* frame : m_card->frames()) {
        if (frame->row() != row)
            continue;
        m_card->release(frame);
        m_card->updateShown();
        return;
    }
}

void ListSection::clearRows() {
    for (RowFrame* frame : m_card->frames())
        m_card->release(frame);
    m_card->updateShown();
}

QList<QWidget*> ListSection::rows() const {
    QList<QWidget*> list;
    for (RowFrame* frame : m_card->frames())
        list.append(frame->row());
    return list;
}

int ListSection::rowCount() const {
    return m_card->column()->count();
}

} // namespace velk
