#include "MenuPicker.h"

#include "Label.h"
#include "Symbols.h"
#include "Theme.h"
#include "WindowBounds.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QWheelEvent>

namespace velk {

namespace {

constexpr int chevronSide = 14;
constexpr int answerGap = 6;       // between the option and the chevrons
constexpr int verticalPadding = 8; // of the box, above and below the option
constexpr int columnGap = 12;      // between the title and the option on one line
constexpr int lineGap = 4;         // between the title and the option under it
constexpr int answerAlignment = Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap;

// The trailing part of the row: the current option and the chevrons; the popup is Qt's. The
// wheel changes the choice only once the operator has focused the box (a click or Tab); otherwise
// it scrolls the list the row is in.
class PickerBox : public QComboBox {
public:
    PickerBox() {
        setFont(textFont(TextStyle::body));
        setFocusPolicy(Qt::StrongFocus);
        styleControl(*this, StyledControl::picker);
    }

    QRect answerRect() const { return QRect(0, 0, qMax(0, width() - chevronSide - answerGap), height()); }
    // The width of the option on one line, with the chevrons.
    int oneLineWidth() const {
        return fontMetrics().size(Qt::TextSingleLine, currentText()).width() + answerGap + chevronSide;
    }
    int oneLineHeight() const { return qMax(fontMetrics().height(), chevronSide) + verticalPadding; }
    // The height of the option wrapped in a box `width` wide.
    int wrappedHeight(int width) const {
        const QRect room(0, 0, qMax(1, width - chevronSide - answerGap), 100000);
        const int text = fontMetrics().boundingRect(room, answerAlignment, currentText()).height();
        return qMax(text + verticalPadding, oneLineHeight());
    }

    QSize sizeHint() const override { return QSize(oneLineWidth(), oneLineHeight()); }
    QSize minimumSizeHint() const override { return QSize(chevronSide + 40, oneLineHeight()); }

    void showPopup() override {
        QComboBox::showPopup();
        // A long option is cut in the list rather than the list leaving the window.
        keepInsideWindow(*view()->window(), *this);
    }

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
        painter.setPen(ink);
        painter.drawText(answerRect(), answerAlignment, currentText());
        paintSymbol(painter, QStringLiteral("chevron.up.chevron.down"),
                    QRectF(width() - chevronSide, (height() - chevronSide) / 2.0, chevronSide, chevronSide),
                    ink);
    }
};

PickerBox* pickerBox(QComboBox* box) {
    return static_cast<PickerBox*>(box);
}

} // namespace

MenuPicker::MenuPicker(const QString& title, const QStringList& options, QWidget* parent)
    : QWidget(parent)
    , m_title(new Label(title, TextStyle::body, SystemColor::label, this))
    , m_box(new PickerBox) {
    m_box->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_box->addItems(options);
    connect(m_box, &QComboBox::activated, this, [this](int index) { emit picked(m_box->itemText(index)); });
    // Another option may need another line.
    connect(m_box, &QComboBox::currentIndexChanged, this, [this] {
        updateGeometry();
        placeChildren();
    });
}

QRect MenuPicker::answerRect() const {
    return pickerBox(m_box)->answerRect();
}

MenuPicker::Placement MenuPicker::place(int width) const {
    const PickerBox* box = pickerBox(m_box);
    const int titleWidth = m_title->fontMetrics().size(Qt::TextSingleLine, m_title->text()).width();
    const int answerWidth = box->oneLineWidth();
    if (titleWidth + columnGap + answerWidth <= width) {
        const int titleWidthHere = width - answerWidth - columnGap;
        const int titleHeight = m_title->heightForWidth(titleWidthHere);
        const int height = qMax(titleHeight, box->oneLineHeight());
        return {QRect(0, (height - titleHeight) / 2, titleWidthHere, titleHeight),
                QRect(width - answerWidth, (height - box->oneLineHeight()) / 2, answerWidth,
                      box->oneLineHeight())};
    }
    const int titleHeight = m_title->heightForWidth(width);
    return {QRect(0, 0, width, titleHeight),
            QRect(0, titleHeight + lineGap, width, box->wrappedHeight(width))};
}

void MenuPicker::placeChildren() {
    const Placement placement = place(width());
    m_title->setGeometry(placement.title);
    m_box->setGeometry(placement.box);
    m_box->update();
}

QSize MenuPicker::sizeHint() const {
    const int titleWidth = m_title->fontMetrics().size(Qt::TextSingleLine, m_title->text()).width();
    const int width = titleWidth + columnGap + pickerBox(m_box)->oneLineWidth();
    return QSize(width, heightForWidth(width));
}

QSize MenuPicker::minimumSizeHint() const {
    return QSize(chevronSide + 40, pickerBox(m_box)->oneLineHeight());
}

int MenuPicker::heightForWidth(int width) const {
    const Placement placement = place(width);
    return qMax(placement.title.bottom(), placement.box.bottom()) + 1;
}

void MenuPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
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
