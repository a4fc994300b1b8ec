/*
 * Runs the brightness sweep screen. The constructor takes a snapshot of the backlight level before
 * anything can move it. It then builds the title, slider, end labels and Finish button, and routes
 * slider moves to applyLevel. Each move updates the model, sets the backlight when the platform
 * has a brightness control, and refreshes the labels from the model. Finish records results at
 * most once and puts the snapshot back. The destructor and a non-spontaneous hide also put it
 * back, but only after a non-spontaneous show has set m_shown.
 */
#include "BrightnessSweepView.h"

#include "platform/Platform.h"
#include "results/ResultStore.h"
#include "results/TestIds.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/Label.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velk {

namespace {

// This is called from the member initialiser, so the level kept is the one before any slider move.
// With no brightness control, m_original stays empty and nothing is ever restored.
std::optional<Brightness::Snapshot> readOriginal(const Platform& platform) {
    return platform.brightness ? platform.brightness->snapshot() : std::nullopt;
}

} // namespace

BrightnessSweepView::BrightnessSweepView(const Environment& env, QWidget* parent)
    : QWidget(parent)
    , m_env(env)
    , m_original(readOriginal(env.platform)) {
    setBackgroundColor(this, Qt::black);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(18);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);

    m_title = new Label(m_sweep.title(), TextStyle::largeTitle, SystemColor::white);
    m_title->setTextStyle(TextStyle::largeTitle, FontWeight::bold);
    column->addWidget(m_title);
    column->addWidget(new Label(QStringLiteral("Drag fully LEFT (dark) and fully RIGHT (bright)"),
                                textFont(TextStyle::body), color(SystemColor::white, 0.8)));
    m_slider = new Slider(0, 1);
    // The slider starts at the model's level, so the two agree before the first move.
    m_slider->setPosition(m_sweep.level());
    connect(m_slider, &Slider::moved, this, &BrightnessSweepView::applyLevel);
    column->addWidget(m_slider);

    auto* ends = new QHBoxLayout;
    m_dark = new SymbolLabel(m_sweep.darkSymbol(), m_sweep.darkText(), TextStyle::body, SystemColor::white);
    m_bright =
        new SymbolLabel(m_sweep.brightSymbol(), m_sweep.brightText(), TextStyle::body, SystemColor::white);
    ends->addWidget(m_dark);
    ends->addStretch(1);
    ends->addWidget(m_bright);
    column->addLayout(ends);
    column->addStretch(1);

    m_finish = new Button(QStringLiteral("Finish"), ButtonStyle::borderedProminent);
    connect(m_finish, &QAbstractButton::clicked, this, &BrightnessSweepView::finishSweep);
    column->addWidget(m_finish, 0, Qt::AlignHCenter);
    column->addSpacing(30);
}

BrightnessSweepView::~BrightnessSweepView() {
    // This covers a screen destroyed while still marked as shown with no hide event first. If a
    // hide already restored, the cleared flag makes this do nothing.
    restoreOnLeaving();
}

void BrightnessSweepView::applyLevel(double level) {
    // The model changes first because refresh reads every label text from it.
    m_sweep.applyLevel(level);
    // The backlight follows the slider directly. Without a brightness control, only the model and
    // the labels change.
    if (m_env.platform.brightness)
        m_env.platform.brightness->setBrightness(level);
    refresh();
}

void BrightnessSweepView::finishSweep() {
    // A second Finish returns here, so results are marked and dismissTest is called at most once.
    if (m_finished)
        return;
    m_finished = true;
    // Both ends are needed: the lowest level at or below 0.1 and the highest at or above 0.9. A
    // sweep that only went dark marks nothing but still restores and closes.
    if (m_sweep.bothReached()) {
        m_env.store.markRan({TestId::brightnessRange});
        m_env.store.markRan({TestId::displayIllumination});
    }
    // The original level is put back before dismissTest runs.
    restoreOriginal();
    m_env.dismissTest();
}

void BrightnessSweepView::refresh() {
    m_title->setText(m_sweep.title());
    m_dark->setSymbol(m_sweep.darkSymbol());
    m_dark->setText(m_sweep.darkText());
    m_bright->setSymbol(m_sweep.brightSymbol());
    m_bright->setText(m_sweep.brightText());
}

void BrightnessSweepView::restoreOriginal() {
    if (m_original && m_env.platform.brightness)
        m_env.platform.brightness->restore(*m_original);
}

void BrightnessSweepView::restoreOnLeaving() {
    // Only a screen shown by the application restores here. Clearing the flag makes a later hide
    // or the destructor skip a second restore from this path.
    if (!m_shown)
        return;
    m_shown = false;
    restoreOriginal();
}

void BrightnessSweepView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system rather than the application, so only an
    // application-driven show arms the restore.
    if (!event->spontaneous())
        m_shown = true;
}

void BrightnessSweepView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        restoreOnLeaving();
}

} // namespace velk
