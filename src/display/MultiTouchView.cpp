/*
 * Builds the full-screen multi-touch test: a touch area that fills the view behind a column of
 * labels and one button. The area sorts each touchscreen event into lifted, landed and moved
 * fingers for the MultiTouch model, then calls back refresh. Refresh rewrites the count, the
 * button title and its tint, and adds the verdict banner after the pass. The button records
 * through the model's quit and then closes the test.
 */
#include "MultiTouchView.h"

#include "TouchScreen.h"
#include "components/ResultBanner.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QPainter>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <functional>

namespace velk {

namespace {

// Behind the fingers: white level 0.12, near black.
const QColor touchBackground = QColor::fromRgbF(0.12f, 0.12f, 0.12f);
// Each disc is centred on its finger, so it spans 38 points on either side.
constexpr qreal dotDiameter = 76;

// The area that follows every finger on the touchscreen and draws its numbered disc. It hands
// each touch event of the touchscreen to the model, then `onChange` updates the screen.
class TouchCountView : public QWidget {
public:
    TouchCountView(MultiTouch& model, std::function<void()> onChange, QWidget* parent)
        : QWidget(parent)
        , m_model(model)
        , m_onChange(std::move(onChange)) {
        setObjectName(QStringLiteral("touchCountView"));
        // Without this attribute the widget receives no touch events.
        setAttribute(Qt::WA_AcceptTouchEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: {
            const auto* touchEvent = static_cast<QTouchEvent*>(event);
            // Events from a device that isTouchScreen rejects are still accepted and consumed, but
            // they never reach the model.
            if (isTouchScreen(touchEvent->device()))
                touch(*touchEvent);
            // Accepting the begin event makes Qt keep sending this touch sequence's updates and
            // end to this widget.
            event->accept();
            return true;
        }
        case QEvent::TouchCancel:
            // A cancel drops every finger at once; the best count and any recorded verdict are
            // kept.
            m_model.cancelAll();
            changed();
            event->accept();
            return true;
        default:
            return QWidget::event(event);
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), touchBackground);
        painter.setFont(systemFont(30, FontWeight::bold));
        for (const MultiTouch::Dot& dot : m_model.dots()) {
            const QRectF disc(dot.centre.x() - dotDiameter / 2, dot.centre.y() - dotDiameter / 2, dotDiameter,
                              dotDiameter);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color(SystemColor::green));
            painter.drawEllipse(disc);
            painter.setPen(color(SystemColor::white));
            painter.drawText(disc, Qt::AlignCenter, QString::number(dot.number));
        }
    }

private:
    void touch(const QTouchEvent& event) {
        QList<MultiTouch::Touch> landed;
        QList<MultiTouch::Touch> moved;
        QList<MultiTouch::TouchId> lifted;
        for (const QEventPoint& point : event.points()) {
            const MultiTouch::TouchId id{point.device(), point.id()};
            // Points in other states, such as a finger held still, are skipped and keep their last
            // position in the model.
            switch (point.state()) {
            case QEventPoint::Pressed:
                landed.append({id, point.position()});
                break;
            case QEventPoint::Updated:
                moved.append({id, point.position()});
                break;
            case QEventPoint::Released:
                lifted.append(id);
                break;
            default:
                break;
            }
        }
        // Lifted fingers first, so that one lifting as another lands never counts as both down.
        if (!lifted.isEmpty())
            m_model.touchesEnded(lifted);
        if (!landed.isEmpty())
            m_model.touchesBegan(landed);
        if (!moved.isEmpty())
            m_model.touchesMoved(moved);
        // Runs even when every list is empty, so the count text is rewritten after each event.
        changed();
    }

    void changed() {
        update();
        if (m_onChange)
            m_onChange();
    }

    MultiTouch& m_model;
    std::function<void()> m_onChange;
};

// A text over the touch area: transparent to presses, so a finger on it still counts.
Label* overlayLabel(const QString& text, const QFont& font) {
    auto* label = new Label(text, font, color(SystemColor::white));
    label->setAlignment(Qt::AlignHCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// Members are built in declaration order, so m_model exists before the touch area takes a
// reference to it and before m_count reads its text.
MultiTouchView::MultiTouchView(const Environment& env, QWidget* parent)
    : QWidget(parent)
    , m_env(env)
    , m_model(env.store)
    , m_touches(new TouchCountView(
          m_model, [this] { refresh(); }, this))
    , m_count(overlayLabel(m_model.countText(), textFont(TextStyle::title, FontWeight::bold)))
    , m_button(new Button(m_model.buttonTitle(), ButtonStyle::borderedProminent))
    , m_touchScreen(hasTouchScreen()) {
    setBackgroundColor(this, color(SystemColor::black));

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 30);
    m_column->setSpacing(10);
    m_column->addWidget(
        overlayLabel(QStringLiteral("Put 5 fingers on the screen together"), textFont(TextStyle::headline)));
    m_column->addWidget(m_count);
    // Without a touchscreen the button stays "Quit", and buttonPressed only closes the test.
    if (!m_touchScreen) {
        Label* none = overlayLabel(noTouchScreenText(), textFont(TextStyle::footnote));
        none->setColor(color(SystemColor::white, 0.7));
        m_column->addWidget(none);
        m_button->setText(QStringLiteral("Quit"));
    }
    m_column->addStretch(1);
    m_button->setTint(SystemColor::red);
    connect(m_button, &QAbstractButton::clicked, this, &MultiTouchView::buttonPressed);
    m_column->addWidget(m_button, 0, Qt::AlignHCenter);
}

void MultiTouchView::refresh() {
    m_count->setText(m_model.countText());
    m_button->setText(m_touchScreen ? m_model.buttonTitle() : QStringLiteral("Quit"));
    m_button->setTint(m_model.done() ? SystemColor::green : SystemColor::red);
    if (!m_model.done())
        return;
    if (!m_banner) {
        // Built once, on the first refresh after the pass. Later refreshes only update its text,
        // for example from "PASS: 5" to "PASS: 6" when a sixth finger joins.
        m_banner = new ResultBanner(m_model.bannerText(), true);
        m_banner->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* padded = new QVBoxLayout;
        padded->setContentsMargins(16, 16, 16, 16);
        padded->addWidget(m_banner);
        // Below the flexible space, above the button.
        m_column->insertLayout(m_column->count() - 1, padded);
    }
    m_banner->label()->setText(m_model.bannerText());
}

void MultiTouchView::buttonPressed() {
    // Quit runs before dismissing, so a fail is recorded and shown before the view goes; once the
    // pass is recorded, quit records nothing.
    if (m_touchScreen) {
        m_model.quit();
        refresh();
    }
    m_env.dismissTest();
}

void MultiTouchView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The touch area is outside the layout, so it is sized by hand to cover the whole view, then
    // lowered behind the labels and the button.
    m_touches->setGeometry(rect());
    m_touches->lower();
}

} // namespace velk
