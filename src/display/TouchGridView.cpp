/*
 * Runs a full-screen touch test on a TouchGrid model. A canvas child draws the grid and passes
 * each touchscreen point to touchAt, which credits a cell, refreshes the count label and repaints.
 * When the grid reports a verdict, touchAt or finish lays a ResultLayer over everything. The
 * header (the count label and Quit) sits in the view's own layout. resizeEvent stretches the
 * canvas under it and keeps any result layer covering the view. A non-spontaneous show starts the
 * grid and disables the idle timer; hiding or destroying the view enables it again.
 */
#include "TouchGridView.h"

#include "TouchScreen.h"
#include "components/ResultBanner.h"
#include "platform/IdleTimer.h"
#include "platform/Platform.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <functional>

namespace velk {

namespace {

// A cell not touched yet: grey at white level 0.28.
const QColor untouchedCell = QColor::fromRgbF(0.28f, 0.28f, 0.28f);

// The grid itself, under the header: draws the target cells and hands every point of a
// touchscreen to `onTouch`. The mouse, and any other device, credits nothing.
class TouchGridCanvas : public QWidget {
public:
    // The grid is held by reference, so it must be the view's own grid that outlives every touch
    // and paint.
    TouchGridCanvas(const TouchGrid& grid, std::function<void(QPointF)> onTouch, QWidget* parent)
        : QWidget(parent)
        , m_grid(grid)
        , m_onTouch(std::move(onTouch)) {
        setObjectName(QStringLiteral("touchGridCanvas"));
        // Without this attribute Qt delivers no touch events here, only mouse events made from
        // touches, and those credit nothing.
        setAttribute(Qt::WA_AcceptTouchEvents);
        // paintEvent fills the whole rectangle, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // Begin, Update and End each pass every point's position in canvas coordinates, so a finger
    // dragged across the panel credits each cell along its path. Touches from other devices are
    // still accepted, so they are swallowed rather than turned into mouse events.
    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: {
            const auto* touch = static_cast<QTouchEvent*>(event);
            if (isTouchScreen(touch->device()))
                for (const QEventPoint& point : touch->points())
                    m_onTouch(point.position());
            event->accept();
            return true;
        }
        // A cancelled touch credits nothing more; cells already credited stay green.
        case QEvent::TouchCancel:
            event->accept();
            return true;
        default:
            return QWidget::event(event);
        }
    }

    // Only target cells are painted; any other cell stays black. Indexes are row-major: with 8
    // columns, index 19 is row 19 / 8 = 2, column 19 % 8 = 3.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), color(SystemColor::black));
        const QColor touched = color(SystemColor::green);
        for (int index : m_grid.targetCells()) {
            const QRectF cell = m_grid.cellRect(index / m_grid.cols(), index % m_grid.cols(), size());
            if (cell.isValid())
                painter.fillRect(cell, m_grid.isTouched(index) ? touched : untouchedCell);
        }
    }

private:
    const TouchGrid& m_grid;
    std::function<void(QPointF)> m_onTouch;
};

// The verdict over the finished grid: it darkens the screen and takes every press, so only its
// own "Done" still reacts.
class ResultLayer : public QWidget {
public:
    explicit ResultLayer(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("touchGridResult"));
    }

protected:
    // Black at 75% opacity, so the finished grid still shows through.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), color(SystemColor::black, 0.75));
    }
    // Accepting every mouse event keeps presses on the layer from going on to the view behind it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

// A header text: white, and transparent to presses so that a finger on it reaches the grid.
Label* headerLabel(const QString& text, TextStyle style, const QColor& colour) {
    auto* label = new Label(text, textFont(style), colour);
    label->setWordWrap(false);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// m_grid is declared before m_canvas, so the grid exists before the canvas takes a reference to
// it. The canvas is not put in any layout; resizeEvent gives it its size.
TouchGridView::TouchGridView(const Environment& env, qint64 testId, int rows, int cols, bool ring,
                             QWidget* parent)
    : QWidget(parent)
    , m_env(env)
    , m_grid(env.store, *env.platform.clock, testId, rows, cols, ring)
    , m_canvas(new TouchGridCanvas(
          m_grid, [this](QPointF point) { touchAt(point); }, this)) {
    setBackgroundColor(this, color(SystemColor::black));
    buildHeader();
}

// The view can be destroyed without a hide event, so the idle timer is enabled again here too.
TouchGridView::~TouchGridView() {
    keepAwake(false);
}

void TouchGridView::buildHeader() {
    // Without a touchscreen nothing can be credited: the header says so and only Quit is left.
    m_touchScreen = hasTouchScreen();
    m_count = m_touchScreen
                  ? headerLabel(m_grid.countText(), TextStyle::headline, color(SystemColor::white))
                  : headerLabel(noTouchScreenText(), TextStyle::footnote, color(SystemColor::white, 0.7));
    m_quit = new Button(QStringLiteral("Quit"), ButtonStyle::borderedProminent);
    m_quit->setTint(SystemColor::red);
    // With a touchscreen, Quit records a fail and shows its result. Without one, it closes and
    // records nothing.
    connect(m_quit, &QAbstractButton::clicked, this, [this] {
        if (m_touchScreen)
            finish(false);
        else
            m_env.dismissTest();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_grid.ring()) {
        // In the middle of the screen, inside the ring.
        column->setSpacing(10);
        column->addStretch(1);
        column->addWidget(m_count, 0, Qt::AlignHCenter);
        if (m_touchScreen)
            column->addWidget(headerLabel(QStringLiteral("Run your finger around the whole border"),
                                          TextStyle::footnote, color(SystemColor::white, 0.7)),
                              0, Qt::AlignHCenter);
        column->addWidget(m_quit, 0, Qt::AlignHCenter);
        column->addStretch(1);
        return;
    }
    // A band across the top, above the first row (the canvas paints it black).
    auto* header = new QHBoxLayout;
    // The strut keeps the band at least headerBand tall even when its widgets are shorter.
    header->setContentsMargins(16, 0, 16, 0);
    header->addStrut(int(TouchGrid::headerBand));
    header->addWidget(m_count, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_quit, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addStretch(1);
}

// The number of touched cells before and after is compared. A point on a cell that is already
// green, or outside every cell, changes nothing and costs no repaint, unless that same call gave
// the grid its verdict.
void TouchGridView::touchAt(QPointF point) {
    if (m_grid.finished())
        return;
    const std::size_t before = m_grid.touched().size();
    m_grid.touchCell(point, m_canvas->size());
    if (m_grid.touched().size() == before && !m_grid.finished())
        return;
    m_count->setText(m_grid.countText());
    m_canvas->update();
    if (m_grid.finished())
        showResult();
}

// Once a verdict exists this does nothing, so Quit cannot overwrite a pass.
void TouchGridView::finish(bool pass) {
    if (m_grid.finished())
        return;
    m_grid.finish(pass);
    showResult();
}

void TouchGridView::showResult() {
    // The layer is built once. Its dead-cell line appears only when the verdict is a fail.
    if (m_result || !m_grid.finished())
        return;
    m_result = new ResultLayer(this);
    auto* column = new QVBoxLayout(m_result);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(new ResultBanner(m_grid.bannerText(), *m_grid.finished()));
    if (!*m_grid.finished())
        column->addWidget(new Label(m_grid.deadCellsText(), TextStyle::footnote, SystemColor::white));
    auto* done = new Button(QStringLiteral("Done"), ButtonStyle::borderedProminent);
    connect(done, &QAbstractButton::clicked, this, [this] { m_env.dismissTest(); });
    column->addWidget(done, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // resizeEvent keeps this geometry up to date later. raise() puts the layer above the header
    // widgets as well as the canvas.
    m_result->setGeometry(rect());
    m_result->show();
    m_result->raise();
}

void TouchGridView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored, and must not start the grid again.
    if (event->spontaneous())
        return;
    // m_grid.start() runs on each non-spontaneous show.
    m_grid.start();
    keepAwake(true);
}

void TouchGridView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        keepAwake(false);
}

void TouchGridView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_canvas->setGeometry(rect());
    // Lowering keeps the header and the result layer drawn over the full-size canvas.
    m_canvas->lower();
    if (m_result)
        m_result->setGeometry(rect());
}

void TouchGridView::keepAwake(bool awake) {
    // Off while shown and on again when it goes, whatever it was before the test.
    if (awake == m_keepingAwake)
        return;
    m_keepingAwake = awake;
    if (IdleTimer* timer = m_env.platform.idleTimer.get())
        timer->setDisabled(awake);
}

} // namespace velk
