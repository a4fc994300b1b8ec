#include "MenuPicker.h"

#include "Label.h"
#include "Symbols.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QWheelEvent>

namespace velk {

namespace {

constexpr int chevronSide = 14;

// The trailing part of the row: the current option and the chevrons; the popup is Qt's. The
// wheel changes the choice only once the operator has focused the box (a click or Tab); otherwise
// it scrolls the list the row is in.
class PickerBox : public QComboBox {
public:
    PickerBox() {
        setFont(textFont(TextStyle::body));
        setFocusPolicy(Qt::StrongFocus);
        setSizeAdjustPolicy(QComboBox::AdjustToContents);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = qMax(widest, fontMetrics().horizontalAdvance(itemText(i)));
        return QSize(widest + 6 + chevronSide, qMax(fontMetrics().height(), chevronSide) + 8);
    }
    QSize minimumSizeHint() const override { return QSize(chevronSide + 40, sizeHint().height()); }

protected:
    void wheelEvent(QWheelEvent* event) override {
        if (hasFocus())
            QComboBox::wheelEvent(event);
        else
            event->ignore();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor ink = color(isEnabled() ? SystemColor::secondaryLabel : SystemColor::tertiaryLabel);
        const QRect textRect(0, 0, width() - chevronSide - 6, height());
        painter.setPen(ink);
        painter.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter,
                         fontMetrics().elidedText(currentText(), Qt::ElideRight, textRect.width()));
        paintSymbol(painter, QStringLiteral("chevron.up.chevron.down"),
                    QRectF(width() - chevronSide, (height() - chevronSide) / 2.0, chevronSide, chevronSide),
                    ink);
    }
};

} // namespace

MenuPicker::MenuPicker(const QString& title, const QStringList& options, QWidget* parent)
    : QWidget(parent)
    , m_title(new Label(title, TextStyle::body))
    , m_box(new PickerBox) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // A short title keeps its one line; a long option is cut short instead (the box elides).
    m_title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    row->addWidget(m_box, 0, Qt::AlignVCenter);
    m_box->addItems(options);
    connect(m_box, &QComboBox::activated, this, [this](int index) { emit picked(m_box->itemText(index)); });
}

QString MenuPicker::title() const {
    return m_title->text();
}

QStringList MenuPicker::options() const {
    QStringList list;
    for (int i = 0; i < m_box->count(); ++i)
        list.append(m_box->itemText(i));
    return list;
}

void MenuPicker::setOptions(const QStringList& options) {
    const QString current = currentText();
    m_box->clear();
    m_box->addItems(options);
    setCurrentText(current);
}

QString MenuPicker::currentText() const {
    return m_box->currentIndex() < 0 ? QString() : m_box->currentText();
}

void MenuPicker::setCurrentText(const QString& option) {
    m_box->setCurrentIndex(m_box->findText(option));
}

void MenuPicker::pick(const QString& option) {
    const int index = m_box->findText(option);
    if (index < 0)
        return;
    m_box->setCurrentIndex(index);
    emit picked(option);
}

} // namespace velk
