/*
 * Builds a panel over a dimmed Overlay: a SheetPanel child that holds a NavigationStack rooted at
 * the content page, centred, at most 600 px wide and starting 44 px from the top. resizeEvent
 * places the panel, panelGeometry returns its rectangle as the Overlay override, and a click
 * outside it dismisses the sheet.
 */
#include "Sheet.h"

#include "Button.h"
#include "NavigationStack.h"
#include "Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velk {

namespace {

constexpr int topGap = 44;    // the dimmed strip above the panel
constexpr int maxWidth = 600; // on a wide window the panel stays phone-sized
constexpr qreal radius = 12;

// The panel: grouped background with rounded top corners.
class SheetPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Stretching the rect by the radius below the widget pushes the bottom corners out of
        // view, so only the top corners show rounded.
        const QRectF r = QRectF(rect()).adjusted(0, 0, 0, radius);
        shape.addRoundedRect(r, radius, radius);
        painter.fillPath(shape, color(SystemColor::groupedBackground));
    }
};

} // namespace

Sheet::Sheet(QWidget* presenter, Page* content, std::function<void()> onClose)
    : Overlay(presenter, std::move(onClose), color(SystemColor::dim))
    , m_panel(new SheetPanel(this))
    , m_stack(new NavigationStack(content))
    , m_content(content) {
    content->setTitleDisplay(Page::TitleDisplay::inlineTitle);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(m_stack);
}

Sheet* Sheet::present(QWidget* presenter, Page* content, std::function<void()> onClose) {
    auto* sheet = new Sheet(presenter, content, std::move(onClose));
    // The constructor is private, so sheets are made here and opened at once.
    sheet->open();
    return sheet;
}

QAbstractButton* Sheet::addDoneButton(const QString& title) {
    auto* done = new Button(title, ButtonStyle::plain);
    done->setTextStyle(TextStyle::body, FontWeight::semibold);
    done->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button sits in the content page's toolbar, but its click dismisses the whole sheet.
    connect(done, &QAbstractButton::clicked, this, &Overlay::dismiss);
    m_content->addToolbarItem(done);
    return done;
}

Sheet* Sheet::of(const QWidget* widget) {
    // Starts at widget itself and climbs parent widgets, so a null argument gives nullptr.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* sheet = qobject_cast<Sheet*>(const_cast<QWidget*>(w)))
            return sheet;
    return nullptr;
}

QRect Sheet::panelGeometry() const {
    return m_panel->geometry();
}

void Sheet::resizeEvent(QResizeEvent* event) {
    Overlay::resizeEvent(event);
    const int w = qMin(width(), maxWidth);
    // A 1000x700 window gives a 600-wide panel at x 200, y 44 and 656 high; a window shorter than
    // 44 gives height 0.
    m_panel->setGeometry((width() - w) / 2, topGap, w, qMax(0, height() - topGap));
}

} // namespace velk
